#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Result.h"
#include "server/web/WebDocuments.h"

namespace mj::server {

// Serves /mahjong/ver.json, board.json and rule.json over plain http from a thread of its own
// (behind TLS in a deployment). The documents are made once, at start.
class WebHost {
 public:
  static Result<std::unique_ptr<WebHost>> Start(const std::string& address, int port,
                                                const WebDocuments::Settings& documents);
  ~WebHost();  // stops and joins
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  int Port() const;
  void Stop();

 private:
  class Impl;
  explicit WebHost(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace mj::server

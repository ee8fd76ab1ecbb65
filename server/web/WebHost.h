#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Result.h"
#include "server/web/WebDocuments.h"

namespace mj::server {

// Serves /mahjong/ver.json, board.json and rule.json over plain http from threads of its own
// (behind TLS in a deployment). The documents are made once, at start. Given a metrics
// callback, it serves GET /metrics too: the callback's text, made for each request on the
// connection's thread, as the Prometheus text format (0.0.4).
//
// Slow clients cannot starve it: each connection carries one request, which must arrive whole
// within the deadline (not per read, so a header line every few seconds does not keep it
// open); an address holds at most a few connections; and a connection gets a thread of its
// own (up to a high cap), so the slow ones hold only their own until their deadline.
class WebHost {
 public:
  struct Limits {
    int requestDeadlineMs = 2000;
    std::size_t connectionsPerAddress = 8;
    std::size_t maxThreads = 1024;
  };
  using Metrics = std::function<std::string()>;
  static Result<std::unique_ptr<WebHost>> Start(const std::string& address, int port,
                                                const WebDocuments::Settings& documents,
                                                Limits limits, Metrics metrics = nullptr);
  // With the default limits.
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

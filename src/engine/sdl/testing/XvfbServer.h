#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "core/Result.h"

namespace mj {

// A private virtual X display for tests and benchmarks. Xvfb picks a free display number itself
// (-displayfd) and reports it once it accepts clients, so nothing has to guess a number or wait
// a fixed time. The server is stopped (and reaped) when the object goes.
class XvfbServer {
 public:
  // Starts Xvfb with one screen of width x height at 24 bits, or says why it is missing or did
  // not come up.
  static Result<std::unique_ptr<XvfbServer>> Start(int width, int height);
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer();

  // ":<number>", for DISPLAY.
  const std::string& display() const { return display_; }

 private:
  XvfbServer() = default;

  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace mj

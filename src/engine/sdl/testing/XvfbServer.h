#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace mj {

// A private virtual X display for tests and benchmarks. Xvfb picks a free display number itself
// (-displayfd) and reports it once it accepts clients, so nothing has to guess a number or wait
// a fixed time. The server is stopped (and reaped) when the object goes.
class XvfbServer {
 public:
  // Starts Xvfb with one screen of width x height at 24 bits; nullptr with the reason in error
  // when Xvfb is missing or does not come up.
  static std::unique_ptr<XvfbServer> Start(int width, int height, std::string& error);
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

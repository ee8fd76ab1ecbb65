#pragma once

#include <cstdint>
#include <functional>

namespace mj::server {

// The server's time, passed in so that tests step it.
struct ServerClock {
  std::function<std::int64_t()> nowMs;       // monotonic, for timers
  std::function<std::int64_t()> nowSeconds;  // Unix time, for the store and tournaments

  static ServerClock System();
};

}  // namespace mj::server

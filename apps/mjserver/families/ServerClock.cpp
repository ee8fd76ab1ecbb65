/*
 * Builds the real clock from two sources: steady_clock for milliseconds, which adjusting the
 * system time can't move backwards, and system_clock for seconds, which follows the wall time.
 */
#include "ServerClock.h"

#include <chrono>

namespace mj::server {

ServerClock ServerClock::System() {
  return {[] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
          },
          [] {
            return std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
          }};
}

}  // namespace mj::server

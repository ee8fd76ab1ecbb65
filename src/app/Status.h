#pragma once

#include <cstdint>

namespace mj {

// State of a scene switch.
enum class Status : std::int32_t {
  None = 0,      // idle, or the last switch had no target scene name
  Prepare = 1,   // the loading scene is being loaded or shown; the target waits
  Start = 2,     // the loading scene has released the target load
  Loading = 3,   // the target scene is being loaded
  Complete = 4,  // the last switch finished
};

}  // namespace mj

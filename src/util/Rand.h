#pragma once

#include <cstdint>

namespace mj {

// The process's one random-number generator, shared by every caller and created on first
// use. Safe to call from the pump thread as well as the main thread.
class Rand {
 public:
  // Uniform in 0 .. max - 1; 0 when max is 0 or less.
  static std::int32_t R(std::int32_t max);
};

}  // namespace mj

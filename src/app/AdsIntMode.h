#pragma once

#include <cstdint>

namespace mj {

// Interstitial mode that the login reply announces.
enum class AdsIntMode : std::int32_t {
  NORMAL = 0,
  DOUBLE = 1,
  FULL = 2,
};

}  // namespace mj

#pragma once

#include <algorithm>
#include <cstdint>

namespace mj {

// What a won hand moves: the amount is the stake times the multiplier of the hand's tier; the
// loser pays the amount down to zero at most, and the winner receives exactly what was paid.
// The server settles by it; a client that was not told what was paid shows the same figures.
class Payout {
 public:
  static constexpr std::int64_t Amount(std::int64_t stake, std::int32_t multiplier) {
    return stake * multiplier;
  }
  // What a loser holding `holds` pays of `amount`, and so what the winner receives.
  static constexpr std::int64_t Paid(std::int64_t amount, std::int64_t holds) {
    return std::max<std::int64_t>(0, std::min(amount, holds));
  }
};

}  // namespace mj

#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "protocol/EndMJ13Data.h"

namespace mj {

// The pattern names, han values and reward tiers, and the han tally of a finished hand.
// The tables are constant-initialised (no start-up order, no lock) and may be read from any
// thread.
class MJ_D {
 public:
  // Names of the ordinary patterns, indexed by EndMJ13Data::HUStringID.
  static const std::array<std::string_view, 32> HUString;
  // Han of ordinary patterns 0..30; pattern 31 (the treasure) has none.
  static const std::array<std::uint8_t, 31> HUTypeTi;
  // Names of the limit patterns, indexed by EndMJ13Data::HU2StringID.
  static const std::array<std::string_view, 20> HU2String;
  // Names of the reward tiers 0..7, without spaces.
  static const std::array<std::string_view, 8> RewardString;

  // The name of a pattern number as the server sends it; empty for a number the table does
  // not have, so that a bad record cannot index past the table.
  static std::string_view HUName(std::uint8_t id);
  static std::string_view HU2Name(std::uint8_t id);

  // Han total of a hand, 0..13: 13 for any limit pattern, else the sum of the first HuCount
  // han values capped at 13.
  static std::int32_t CalculationTi(const EndMJ13Data& data);
  // Reward tier 0..7 of a han total; 0 and totals above 13 give tier 0.
  static std::uint8_t GetReward(std::int32_t ti);
};

}  // namespace mj

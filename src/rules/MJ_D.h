#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "protocol/EndMJ13Data.h"
#include "rules/Tiers.h"

namespace mj {

// The client's reading of a finished hand: the names of the patterns the end record lists,
// its han total and tier, and what the winner received, as the server decided them. The names
// and han are the catalogue's (Patterns), the tiers Tiers'. Any thread may call it.
class MJ_D {
 public:
  // Names of the reward tiers 0..7, without spaces.
  static constexpr const std::array<std::string_view, Tiers::kCount>& RewardString = Tiers::kNames;

  // The name of a pattern number as the server sends it; empty for a number the catalogue does
  // not have.
  static std::string_view HUName(std::uint8_t id);
  static std::string_view HU2Name(std::uint8_t id);

  // The han total the end record gives (the winner's TiCount), 0 for a drawn hand.
  static std::int32_t CalculationTi(const EndMJ13Data& data);
  // Reward tier 0..7 of a han total; 0 and totals above 13 give tier 0.
  static std::uint8_t GetReward(std::int32_t ti);

  // What the winner received: the settled amount the record carries, else the stake times the
  // multiplier of the record's tier (an older server's record, which does not say). 0 for a
  // drawn hand.
  static std::int64_t WinAmount(const EndMJ13Data& data, std::int64_t stake,
                                std::span<const std::int32_t, Tiers::kCount> multipliers);
  // What the hand moved in the receiver's wallet: +WinAmount when it won; when it lost, what
  // it paid (the settled amount, else WinAmount down to the `holds` it had).
  static std::int64_t Moved(const EndMJ13Data& data, std::int64_t stake,
                            std::span<const std::int32_t, Tiers::kCount> multipliers,
                            std::int64_t holds);
};

}  // namespace mj

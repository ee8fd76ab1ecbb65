#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "wire/ParameterTable.h"
#include "protocol/IMJ13Data.h"

namespace mj {

// The deal (server code 2): the receiver's 13 cards, the dice and the first treasure card.
class StartMJ13Data : public IMJ13Data {
 public:
  StartMJ13Data() : IMJ13Data(MJ13Kind::START) {}

  std::array<std::uint8_t, 2> Dice{1, 2};  // key 0
  // Key 1 is a table of 13 bytes (keys 0..12) that fills row 0; row 1, the opponent's hidden
  // hand, is never filled.
  std::array<std::array<std::uint8_t, 13>, 2> HandCards{};
  std::uint8_t RightCard = 0;  // key 2

  static std::optional<StartMJ13Data> ToData(const ParameterTable& table);

  bool operator==(const StartMJ13Data&) const = default;
};

}  // namespace mj

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/IMJ13Data.h"
#include "protocol/RecordField.h"
#include "wire/ParameterTable.h"

namespace mj {

// The deal (server code 2): the receiver's 13 cards, the dice and the first treasure card.
// Our server adds key 3, the commitment to the hand's seed (HandSeal); decoding skips it.
class StartMJ13Data : public IMJ13Data {
 public:
  StartMJ13Data() = default;

  std::array<std::uint8_t, 2> Dice{1, 2};
  // Row 0 is the receiver's hand; row 1, the opponent's hidden hand, is never filled.
  std::array<std::array<std::uint8_t, 13>, 2> HandCards{};
  std::uint8_t RightCard = 0;

  static constexpr auto kFields = std::tuple{
      field::Bytes(0, &StartMJ13Data::Dice),
      field::ByteTable(1, &StartMJ13Data::HandCards, 0),
      field::Byte(2, &StartMJ13Data::RightCard),
  };

  static std::optional<StartMJ13Data> ToData(const ParameterTable& table);

  bool operator==(const StartMJ13Data&) const = default;
};

}  // namespace mj

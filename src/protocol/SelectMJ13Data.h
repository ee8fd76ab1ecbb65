#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/IMJ13Data.h"
#include "protocol/MJ13CardData.h"
#include "protocol/RecordField.h"
#include "wire/ParameterTable.h"

namespace mj {

// A player's choice (client codes 9, 11, 12) or the opponent's meld (server code 10).
class SelectMJ13Data : public IMJ13Data {
 public:
  using CardData = MJ13CardData;

  // Values of Action.
  enum ActionCode : std::uint8_t {
    CHOW = 1,     // [0] chow option index, [1] the card discarded after it
    PONG = 2,     // [0] the card discarded after it
    KONG = 3,     // sent: [0] kong option index; received: [0] 1 = took the receiver's discard
    READY = 4,    // [0] the discarded card
    WIN = 5,      //
    DONDEN = 6,   //
    DISCARD = 7,  // [0] the discarded card
    PASS = 8,     // [0] 0
  };

  SelectMJ13Data() = default;

  std::uint8_t pid = 0;
  std::uint8_t Action = 0;
  std::array<std::uint8_t, 3> SelectParameter{};
  CardData CData;

  static constexpr auto kFields = std::tuple{
      field::Byte(0, &SelectMJ13Data::pid),
      field::Byte(1, &SelectMJ13Data::Action),
      field::Bytes(2, &SelectMJ13Data::SelectParameter),
      field::Record(3, &SelectMJ13Data::CData),
  };

  static std::optional<SelectMJ13Data> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const SelectMJ13Data&) const = default;
};

}  // namespace mj

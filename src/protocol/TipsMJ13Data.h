#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/IMJ13Data.h"
#include "protocol/RecordField.h"
#include "wire/ParameterTable.h"

namespace mj {

// A player drew or discarded a card (server code 13).
class TipsMJ13Data : public IMJ13Data {
 public:
  // Values of kind.
  enum TipsKind : std::uint8_t { DRAW = 1, DISCARD = 2 };

  TipsMJ13Data() = default;

  std::uint8_t pid = 0;
  std::uint8_t kind = 0;
  std::uint8_t card = 0;
  std::uint8_t pos = 0;  // hand position 0..12 of a discard, 13 = the drawn card

  static constexpr auto kFields = std::tuple{
      field::Byte(0, &TipsMJ13Data::pid),
      field::Byte(1, &TipsMJ13Data::kind),
      field::Byte(2, &TipsMJ13Data::card),
      field::Byte(3, &TipsMJ13Data::pos),
  };

  static std::optional<TipsMJ13Data> ToData(const ParameterTable& table);

  bool operator==(const TipsMJ13Data&) const = default;
};

}  // namespace mj

#pragma once

#include <cstdint>
#include <optional>

#include "wire/ParameterTable.h"
#include "protocol/IMJ13Data.h"

namespace mj {

// A player drew or discarded a card (server code 13).
class TipsMJ13Data : public IMJ13Data {
 public:
  // Values of kind.
  enum TipsKind : std::uint8_t { DRAW = 1, DISCARD = 2 };

  TipsMJ13Data() : IMJ13Data(MJ13Kind::TIPS) {}

  std::uint8_t pid = 0;   // key 0
  std::uint8_t kind = 0;  // key 1
  std::uint8_t card = 0;  // key 2
  std::uint8_t pos = 0;   // key 3: hand position 0..12 of a discard, 13 = the drawn card

  static std::optional<TipsMJ13Data> ToData(const ParameterTable& table);

  bool operator==(const TipsMJ13Data&) const = default;
};

}  // namespace mj

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "wire/ParameterTable.h"
#include "protocol/IMJ13Data.h"

namespace mj {

// The magic choice (code 5, both directions): the server marks the cards that may be chosen,
// the client answers with the chosen card.
class MagicMJ13Data : public IMJ13Data {
 public:
  MagicMJ13Data() : IMJ13Data(MJ13Kind::MAGIC) {}

  std::uint8_t pid = 0;         // key 0
  std::array<bool, 34> list{};  // key 1, a boolean array; see CardOf for the index
  std::uint8_t card = 0;        // key 2

  // Card code of list element i: nine per suit from 1, 11 and 21, then the honours 31..37.
  static constexpr std::uint8_t CardOf(std::size_t i) {
    return static_cast<std::uint8_t>(10 * (i / 9) + (i % 9) + 1);
  }

  static std::optional<MagicMJ13Data> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const MagicMJ13Data&) const = default;
};

}  // namespace mj

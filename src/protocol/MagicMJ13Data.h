#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/Card.h"
#include "protocol/IMJ13Data.h"
#include "protocol/RecordField.h"
#include "wire/ParameterTable.h"

namespace mj {

// The magic choice (code 5, both directions): the server marks the cards that may be chosen,
// the client answers with the chosen card.
class MagicMJ13Data : public IMJ13Data {
 public:
  MagicMJ13Data() = default;

  std::uint8_t pid = 0;
  std::array<bool, Card::kKinds> list{};  // see CardOf for the index
  std::uint8_t card = 0;

  static constexpr auto kFields = std::tuple{
      field::Byte(0, &MagicMJ13Data::pid),
      field::Bools(1, &MagicMJ13Data::list),
      field::Byte(2, &MagicMJ13Data::card),
  };

  // Card code of list element i: the card's kind index (Card::Code).
  static constexpr std::uint8_t CardOf(std::size_t i) { return Card::Code(static_cast<int>(i)); }

  static std::optional<MagicMJ13Data> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const MagicMJ13Data&) const = default;
};

}  // namespace mj

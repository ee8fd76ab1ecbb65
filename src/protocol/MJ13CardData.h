#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "wire/ParameterTable.h"

namespace mj {

// A player's cards as the select and ready records carry them (their nested CardData table):
// the concealed hand, the drawn card and the melds in the hand model's layout.
class MJ13CardData {
 public:
  std::array<std::uint8_t, 13> HandCards{};  // key 0
  std::uint8_t PickCard = 0;                 // key 1
  std::array<std::uint8_t, 16> EPGCards{};   // key 2
  std::array<std::uint8_t, 4> EPGList{};     // key 3
  std::uint8_t EPGCardid = 0;                // key 4
  std::uint8_t EPGListid = 0;                // key 5

  static std::optional<MJ13CardData> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const MJ13CardData&) const = default;
};

}  // namespace mj

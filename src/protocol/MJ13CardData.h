#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/RecordField.h"
#include "wire/ParameterTable.h"

namespace mj {

// A player's cards in the hand model's layout, as the select and ready records carry them
// (their nested CardData table). The one definition of these six fields: the hand model, the
// donden record and the server's seats are built on it, so they cannot drift apart.
class MJ13CardData {
 public:
  std::array<std::uint8_t, 13> HandCards{};
  std::uint8_t PickCard = 0;
  std::array<std::uint8_t, 16> EPGCards{};
  std::array<std::uint8_t, 4> EPGList{};
  std::uint8_t EPGCardid = 0;
  std::uint8_t EPGListid = 0;

  static constexpr auto kFields = std::tuple{
      field::Bytes(0, &MJ13CardData::HandCards), field::Byte(1, &MJ13CardData::PickCard),
      field::Bytes(2, &MJ13CardData::EPGCards),  field::Bytes(3, &MJ13CardData::EPGList),
      field::Byte(4, &MJ13CardData::EPGCardid),  field::Byte(5, &MJ13CardData::EPGListid),
  };

  // The six fields alone, of anything built on them.
  MJ13CardData& Cards() { return *this; }
  const MJ13CardData& Cards() const { return *this; }

  static std::optional<MJ13CardData> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const MJ13CardData&) const = default;
};

}  // namespace mj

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

// Both players' complete positions after a donden exchange (server code 9).
class DondenMJ13Data : public IMJ13Data {
 public:
  // One player's table: the cards, its ready mark and its discards. TingMarkFlg travels before
  // EPGCardid and EPGListid here, unlike the six-key card tables.
  class Player : public MJ13CardData {
   public:
    std::uint8_t TingMarkFlg = 0;
    std::array<std::uint8_t, 20> PoolCards{};
    std::uint8_t PoolAddidx = 0;

    // The keys follow this class's own order: TingMarkFlg is 4, EPGCardid 5 and EPGListid 6. A
    // field list from another card table cannot be reused here unchecked.
    static constexpr auto kFields = std::tuple{
        field::Bytes(0, &Player::HandCards),  field::Byte(1, &Player::PickCard),
        field::Bytes(2, &Player::EPGCards),   field::Bytes(3, &Player::EPGList),
        field::Byte(4, &Player::TingMarkFlg), field::Byte(5, &Player::EPGCardid),
        field::Byte(6, &Player::EPGListid),   field::Bytes(7, &Player::PoolCards),
        field::Byte(8, &Player::PoolAddidx),
    };

    static std::optional<Player> ToData(const ParameterTable& table);

    bool operator==(const Player&) const = default;
  };

  DondenMJ13Data() = default;

  std::array<Player, 2> Data{};

  // The last argument is the index into Data, so key 1 describes Data[1].
  static constexpr auto kFields = std::tuple{
      field::Record(0, &DondenMJ13Data::Data, 0),
      field::Record(1, &DondenMJ13Data::Data, 1),
  };

  static std::optional<DondenMJ13Data> ToData(const ParameterTable& table);

  bool operator==(const DondenMJ13Data&) const = default;
};

}  // namespace mj

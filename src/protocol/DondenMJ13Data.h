#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "wire/ParameterTable.h"
#include "protocol/IMJ13Data.h"

namespace mj {

// Both players' complete positions after a donden exchange (server code 9).
class DondenMJ13Data : public IMJ13Data {
 public:
  // One player's table. TingMarkFlg comes before EPGCardid and EPGListid here, unlike the
  // six-key card tables.
  class Player {
   public:
    std::array<std::uint8_t, 13> HandCards{};  // key 0
    std::uint8_t PickCard = 0;                 // key 1
    std::array<std::uint8_t, 16> EPGCards{};   // key 2
    std::array<std::uint8_t, 4> EPGList{};     // key 3
    std::uint8_t TingMarkFlg = 0;              // key 4
    std::uint8_t EPGCardid = 0;                // key 5
    std::uint8_t EPGListid = 0;                // key 6
    std::array<std::uint8_t, 20> PoolCards{};  // key 7
    std::uint8_t PoolAddidx = 0;               // key 8

    static std::optional<Player> ToData(const ParameterTable& table);

    bool operator==(const Player&) const = default;
  };

  DondenMJ13Data() : IMJ13Data(MJ13Kind::DONDEN) {}

  std::array<Player, 2> Data{};  // keys 0 and 1, nested

  static std::optional<DondenMJ13Data> ToData(const ParameterTable& table);

  bool operator==(const DondenMJ13Data&) const = default;
};

}  // namespace mj

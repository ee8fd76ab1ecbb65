#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "wire/ParameterTable.h"
#include "protocol/IMJ13Data.h"

namespace mj {

// The end of a hand (server code 7): everyone's cards, the winner and the scored patterns.
// Hu2Count = HuCount = 0 is a drawn hand.
class EndMJ13Data : public IMJ13Data {
 public:
  class Player {
   public:
    std::array<std::uint8_t, 13> HandCards{};  // key 0
    std::uint8_t PickCard = 0;                 // key 1
    std::array<std::uint8_t, 16> EPGCards{};   // key 2
    std::array<std::uint8_t, 4> EPGList{};     // key 3
    std::uint8_t TiCount = 0;                  // key 4
    std::uint8_t TreasureTi = 0;               // key 5
    std::uint32_t HUType = 0;                  // key 6, a signed 32-bit value's bits
    std::uint32_t HU2Type = 0;                 // key 7, likewise

    static std::optional<Player> ToData(const ParameterTable& table);

    bool operator==(const Player&) const = default;
  };

  EndMJ13Data() : IMJ13Data(MJ13Kind::END) {}

  std::uint8_t HuPlayerID = 0;                 // key 0
  std::array<Player, 2> Data{};                // keys 1 and 2, nested
  std::array<std::uint8_t, 15> HU2StringID{};  // key 3: limit patterns, first Hu2Count valid
  std::array<std::uint8_t, 15> HUStringID{};   // key 4: ordinary patterns, first HuCount valid
  std::array<std::uint8_t, 15> HUTi{};         // key 5: han of each HUStringID entry
  std::uint8_t Hu2Count = 0;                   // key 6
  std::uint8_t HuCount = 0;                    // key 7
  bool HuPick = false;                         // key 8: won on an own draw
  std::uint8_t Right = 0;                      // key 9
  std::array<std::uint8_t, 5> LRight{};        // key 10: treasure places 5..9; 0 or 10 = none

  static std::optional<EndMJ13Data> ToData(const ParameterTable& table);

  bool operator==(const EndMJ13Data&) const = default;
};

}  // namespace mj

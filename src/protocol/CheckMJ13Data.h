#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "wire/ParameterTable.h"
#include "protocol/IMJ13Data.h"

namespace mj {

// Everything the receiver may do now (server code 4): after its own draw (PickCard non-zero)
// or when the opponent's discard is on offer (PickCard 0).
class CheckMJ13Data : public IMJ13Data {
 public:
  CheckMJ13Data() : IMJ13Data(MJ13Kind::CHECK) {}

  std::uint8_t pid = 0;                          // key 0
  std::uint8_t PickCard = 0;                     // key 1
  std::uint8_t OutCard = 0;                      // key 2
  std::uint8_t GangCount = 0;                    // key 3
  std::array<std::uint8_t, 4> GangValue{};       // key 4
  std::array<std::uint8_t, 4> GangKind{};        // key 5
  std::array<std::uint8_t, 4> MGang{};           // key 6
  std::uint8_t SeaGangFlg = 0;                   // key 7
  std::array<std::uint8_t, 14> TingSelectPos{};  // key 8; element 13 is the drawn card
  std::uint8_t TingSelectCnt = 0;                // key 9
  bool canHu = false;                            // key 10
  std::uint8_t EatCount = 0;                     // key 11
  std::array<std::uint8_t, 6> EatValue{};        // key 12
  std::array<std::uint8_t, 9> EAT_TIPList{};     // key 13
  std::uint8_t PongValue = 0;                    // key 14

  static std::optional<CheckMJ13Data> ToData(const ParameterTable& table);

  bool operator==(const CheckMJ13Data&) const = default;
};

}  // namespace mj

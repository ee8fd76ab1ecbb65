#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "wire/ParameterTable.h"
#include "protocol/IMJ13Data.h"
#include "protocol/MJ13CardData.h"

namespace mj {

// A ready declaration, a newly turned-up treasure card, or both (server code 8).
class LizhMJ13Data : public IMJ13Data {
 public:
  using CardData = MJ13CardData;

  LizhMJ13Data() : IMJ13Data(MJ13Kind::LIZH) {}

  std::uint8_t pid = 0;                     // key 0
  std::uint8_t RightCard = 0;               // key 1; 0 = no treasure card
  std::array<std::uint8_t, 16> TingList{};  // key 2; element 0 = 0 means no declaration
  bool cardFlg = false;                     // key 3; true = keys 4 and 5 follow
  std::array<CardData, 2> CData{};          // keys 4 and 5, nested, read only if cardFlg

  static std::optional<LizhMJ13Data> ToData(const ParameterTable& table);

  bool operator==(const LizhMJ13Data&) const = default;
};

}  // namespace mj

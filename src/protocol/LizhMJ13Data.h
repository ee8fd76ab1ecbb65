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

// A ready declaration, a newly turned-up treasure card, or both (server code 8).
class LizhMJ13Data : public IMJ13Data {
 public:
  using CardData = MJ13CardData;

  LizhMJ13Data() = default;

  std::uint8_t pid = 0;
  std::uint8_t RightCard = 0;               // 0 = no treasure card
  std::array<std::uint8_t, 16> TingList{};  // element 0 = 0 means no declaration
  bool cardFlg = false;                     // true = both players' cards follow
  std::array<CardData, 2> CData{};

  static constexpr auto kFields = std::tuple{
      field::Byte(0, &LizhMJ13Data::pid),
      field::Byte(1, &LizhMJ13Data::RightCard),
      field::Bytes(2, &LizhMJ13Data::TingList),
      field::Bool(3, &LizhMJ13Data::cardFlg),
      field::Record(4, &LizhMJ13Data::CData, 0).When(&LizhMJ13Data::cardFlg),
      field::Record(5, &LizhMJ13Data::CData, 1).When(&LizhMJ13Data::cardFlg),
  };

  static std::optional<LizhMJ13Data> ToData(const ParameterTable& table);

  bool operator==(const LizhMJ13Data&) const = default;
};

}  // namespace mj

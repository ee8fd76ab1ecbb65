/*
 * Holds the choices offered to a player at one point of a hand, as a flat record of bytes,
 * fixed-size arrays and one flag. kFields ties each member to its wire key, and ToData builds the
 * record from a received table. Only the reading direction is declared here.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/IMJ13Data.h"
#include "protocol/RecordField.h"
#include "wire/ParameterTable.h"

namespace mj {

// Everything the receiver may do now (server code 4): after its own draw (PickCard non-zero)
// or when the opponent's discard is on offer (PickCard 0).
class CheckMJ13Data : public IMJ13Data {
 public:
  CheckMJ13Data() = default;

  std::uint8_t pid = 0;
  std::uint8_t PickCard = 0;
  std::uint8_t OutCard = 0;
  std::uint8_t GangCount = 0;
  std::array<std::uint8_t, 4> GangValue{};
  std::array<std::uint8_t, 4> GangKind{};
  std::array<std::uint8_t, 4> MGang{};
  std::uint8_t SeaGangFlg = 0;
  std::array<std::uint8_t, 14> TingSelectPos{};  // element 13 is the drawn card
  std::uint8_t TingSelectCnt = 0;
  bool canHu = false;
  std::uint8_t EatCount = 0;
  std::array<std::uint8_t, 6> EatValue{};
  std::array<std::uint8_t, 9> EAT_TIPList{};
  std::uint8_t PongValue = 0;

  // The keys are fixed by the numbers, not by the order of the members, so a member may move
  // within the class but its key must stay as it is.
  static constexpr auto kFields = std::tuple{
      field::Byte(0, &CheckMJ13Data::pid),
      field::Byte(1, &CheckMJ13Data::PickCard),
      field::Byte(2, &CheckMJ13Data::OutCard),
      field::Byte(3, &CheckMJ13Data::GangCount),
      field::Bytes(4, &CheckMJ13Data::GangValue),
      field::Bytes(5, &CheckMJ13Data::GangKind),
      field::Bytes(6, &CheckMJ13Data::MGang),
      field::Byte(7, &CheckMJ13Data::SeaGangFlg),
      field::Bytes(8, &CheckMJ13Data::TingSelectPos),
      field::Byte(9, &CheckMJ13Data::TingSelectCnt),
      field::Bool(10, &CheckMJ13Data::canHu),
      field::Byte(11, &CheckMJ13Data::EatCount),
      field::Bytes(12, &CheckMJ13Data::EatValue),
      field::Bytes(13, &CheckMJ13Data::EAT_TIPList),
      field::Byte(14, &CheckMJ13Data::PongValue),
  };

  static std::optional<CheckMJ13Data> ToData(const ParameterTable& table);

  // Whole arrays are compared, so two records that differ only in elements past a count such as
  // EatCount are unequal.
  bool operator==(const CheckMJ13Data&) const = default;
};

}  // namespace mj

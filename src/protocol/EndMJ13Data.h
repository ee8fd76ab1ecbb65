#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/IMJ13Data.h"
#include "protocol/RecordField.h"
#include "wire/ParameterTable.h"

namespace mj {

// The end of a hand (server code 7): everyone's cards, the winner and the scored patterns.
// Hu2Count = HuCount = 0 is a drawn hand. Our server adds key 11, the hand's seed (HandSeal),
// and, once the hand is settled, key 12: the coins the loser paid and the winner received
// (docs/end-record.md). Key 12 is optional, so it is read beside the field table: a record
// without it (an older server's) decodes with Paid empty, and an older client ignores it.
class EndMJ13Data : public IMJ13Data {
 public:
  class Player {
   public:
    std::array<std::uint8_t, 13> HandCards{};
    std::uint8_t PickCard = 0;
    std::array<std::uint8_t, 16> EPGCards{};
    std::array<std::uint8_t, 4> EPGList{};
    std::uint8_t TiCount = 0;
    std::uint8_t TreasureTi = 0;
    std::uint32_t HUType = 0;
    std::uint32_t HU2Type = 0;

    static constexpr auto kFields = std::tuple{
        field::Bytes(0, &Player::HandCards),  field::Byte(1, &Player::PickCard),
        field::Bytes(2, &Player::EPGCards),   field::Bytes(3, &Player::EPGList),
        field::Byte(4, &Player::TiCount),     field::Byte(5, &Player::TreasureTi),
        field::Int32Bits(6, &Player::HUType), field::Int32Bits(7, &Player::HU2Type),
    };

    static std::optional<Player> ToData(const ParameterTable& table);

    bool operator==(const Player&) const = default;
  };

  EndMJ13Data() = default;

  std::uint8_t HuPlayerID = 0;
  std::array<Player, 2> Data{};
  std::array<std::uint8_t, 15> HU2StringID{};  // limit patterns, first Hu2Count valid
  std::array<std::uint8_t, 15> HUStringID{};   // ordinary patterns, first HuCount valid
  std::array<std::uint8_t, 15> HUTi{};         // han of each HUStringID entry
  std::uint8_t Hu2Count = 0;
  std::uint8_t HuCount = 0;
  bool HuPick = false;  // won on an own draw
  std::uint8_t Right = 0;
  std::array<std::uint8_t, 5> LRight{};  // treasure places 5..9; 0 or 10 = none
  // What the settlement moved: the loser paid it and the winner received it. Empty when the
  // record does not say (a value of another type, or below zero, reads as not said).
  std::optional<std::int32_t> Paid;

  static constexpr ParameterTable::Key kPaidKey = 12;

  static constexpr auto kFields = std::tuple{
      field::Byte(0, &EndMJ13Data::HuPlayerID),  field::Record(1, &EndMJ13Data::Data, 0),
      field::Record(2, &EndMJ13Data::Data, 1),   field::Bytes(3, &EndMJ13Data::HU2StringID),
      field::Bytes(4, &EndMJ13Data::HUStringID), field::Bytes(5, &EndMJ13Data::HUTi),
      field::Byte(6, &EndMJ13Data::Hu2Count),    field::Byte(7, &EndMJ13Data::HuCount),
      field::Bool(8, &EndMJ13Data::HuPick),      field::Byte(9, &EndMJ13Data::Right),
      field::Bytes(10, &EndMJ13Data::LRight),
  };

  static std::optional<EndMJ13Data> ToData(const ParameterTable& table);
  // The field table's keys, and key 12 when Paid is set.
  ParameterTable ToDictionary() const;
  // Writes key 12 into an encoded end record, the amount held to what a 32-bit value carries.
  static void WritePaid(ParameterTable& record, std::int64_t paid);

  bool operator==(const EndMJ13Data&) const = default;
};

}  // namespace mj

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/DondenMJ13Data.h"
#include "protocol/IMJ13Data.h"
#include "protocol/RecordField.h"
#include "wire/ParameterTable.h"

namespace mj {

// The hand as the receiver may see it, sent to a seat that comes back to a hand in play
// (server code 14; docs/table-snapshot.md). Sides are relative as in every table record: 0 the
// receiver, 1 the opponent, whose hand and drawn card are face down (code 37) until a ready
// mark opens the hands. The offer open to the receiver is not in it: the server sends that
// offer's own record (check, magic or last opportunity) right after.
class SnapshotMJ13Data : public IMJ13Data {
 public:
  using Player = DondenMJ13Data::Player;

  // Values of Phase: what the table waits for.
  enum PhaseCode : std::uint8_t { TURN = 1, CLAIM = 2, MAGIC = 3, OPPORTUNITY = 4 };
  SnapshotMJ13Data() = default;

  std::uint8_t Phase = 0;
  std::uint8_t Waiting = 0;                   // the side whose answer the table waits for
  std::uint8_t SecondsLeft = 0;               // on the server's limit of that answer
  std::uint8_t Dealer = 0;                    // side
  std::uint8_t LiveCount = 0;                 // cards left to draw in the live wall
  std::array<std::uint8_t, 10> RightCards{};  // treasure indicators shown, in order; 0 = none
  std::uint8_t DondenCount = 0;               // exchanges so far, by either side
  std::array<std::uint8_t, 16> TingList{};    // the receiver's waits once it is ready
  std::array<Player, 2> Data{};

  static constexpr auto kFields = std::tuple{
      field::Byte(0, &SnapshotMJ13Data::Phase),
      field::Byte(1, &SnapshotMJ13Data::Waiting),
      field::Byte(2, &SnapshotMJ13Data::SecondsLeft),
      field::Byte(3, &SnapshotMJ13Data::Dealer),
      field::Byte(4, &SnapshotMJ13Data::LiveCount),
      field::Bytes(5, &SnapshotMJ13Data::RightCards),
      field::Byte(6, &SnapshotMJ13Data::DondenCount),
      field::Bytes(7, &SnapshotMJ13Data::TingList),
      field::Record(8, &SnapshotMJ13Data::Data, 0),
      field::Record(9, &SnapshotMJ13Data::Data, 1),
  };

  static std::optional<SnapshotMJ13Data> ToData(const ParameterTable& table);

  bool operator==(const SnapshotMJ13Data&) const = default;
};

}  // namespace mj

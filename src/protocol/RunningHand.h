#pragma once

#include <cstdint>
#include <tuple>

#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"

namespace mj {

// Keys 8-10 of the login reply, only while a running hand holds the account's seat: the client
// goes to the table, whose ready brings the snapshot. A group of keys in the reply's own table.
struct RunningHand {
  std::int32_t stake = 0;
  std::int32_t bigStake = 0;  // the big-stake multiple
  bool gold = false;          // a big-slam (gold) hand

  static constexpr auto kFields = std::tuple{
      field::Int32(ServerCode::LoginKey::kHandStake, &RunningHand::stake),
      field::Int32(ServerCode::LoginKey::kHandBigStake, &RunningHand::bigStake),
      field::Bool(ServerCode::LoginKey::kHandGold, &RunningHand::gold),
  };

  bool operator==(const RunningHand&) const = default;
};

}  // namespace mj

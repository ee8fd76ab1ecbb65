#pragma once

#include <cstdint>
#include <tuple>

#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"

namespace mj {

// How a hand ended that its player was not at the table for (keys 11-13 of the login reply
// and of the wallet update): a group of keys in the message's own table, not a nested one.
struct AwayHandResult {
  std::uint8_t result = 0;  // ServerCode::AwayResult
  std::int32_t coins = 0;   // moved for this account, signed; already in the wallet
  bool gold = false;        // the coins were gold

  static constexpr auto kFields = std::tuple{
      field::Byte(ServerCode::LoginKey::kAwayResult, &AwayHandResult::result),
      field::Int32(ServerCode::LoginKey::kAwayCoins, &AwayHandResult::coins),
      field::Bool(ServerCode::LoginKey::kAwayGold, &AwayHandResult::gold),
  };

  bool operator==(const AwayHandResult&) const = default;
};

}  // namespace mj

#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// The release to the bet table (event 4/1): the lobby's access request answered, or the
// table's hand over.
struct BetTableAccess {
  static constexpr std::uint8_t kCode = ServerCode::Ev::kBetTable;
  static constexpr std::uint8_t kSubCode = ServerCode::BetTableEv::kAccess;

  std::int32_t maxBet = 0;  // the highest stake the wallet allows
  bool bigSlam = false;     // a big-slam (gold) bet table
  std::int32_t silverCoin = 0;
  std::int32_t goldCoin = 0;
  std::int32_t giftSilverCoin = 0;  // the gift event's silver, 0 while it is off

  static constexpr auto kFields = std::tuple{
      field::Int32(ServerCode::AccessKey::kMaxBet, &BetTableAccess::maxBet),
      field::Bool(ServerCode::AccessKey::kBigMunkun, &BetTableAccess::bigSlam),
      field::Int32(ServerCode::AccessKey::kSilverCoin, &BetTableAccess::silverCoin),
      field::Int32(ServerCode::AccessKey::kGoldCoin, &BetTableAccess::goldCoin),
      field::Int32(ServerCode::AccessKey::kGiftSilverCoin, &BetTableAccess::giftSilverCoin),
  };

  static std::optional<BetTableAccess> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const BetTableAccess&) const = default;
};

}  // namespace mj

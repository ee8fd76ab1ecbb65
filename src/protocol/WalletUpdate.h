#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/AwayHandResult.h"
#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// The wallet (event 3/1), sent after anything that changed it. To a player who left the table
// for the lobby while its hand ran, the update after the settlement also says how it ended.
struct WalletUpdate {
  static constexpr std::uint8_t kCode = ServerCode::Ev::kWallet;
  static constexpr std::uint8_t kSubCode = ServerCode::WalletEv::kUpdate;

  std::int32_t goldCoin = 0;
  std::int32_t redGem = 0;
  std::int32_t silverCoin = 0;
  std::optional<AwayHandResult> away{};

  static constexpr auto kFields = std::tuple{
      field::Int32(ServerCode::WalletUpdateKey::kGoldCoin, &WalletUpdate::goldCoin),
      field::Int32(ServerCode::WalletUpdateKey::kRedGem, &WalletUpdate::redGem),
      field::Int32(ServerCode::WalletUpdateKey::kSilverCoin, &WalletUpdate::silverCoin),
      field::Group(&WalletUpdate::away),
  };

  static std::optional<WalletUpdate> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const WalletUpdate&) const = default;
};

}  // namespace mj

#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// The bet table's video reward answered (event 4/6), paid or still cooling down.
struct VideoRewardPaid {
  static constexpr std::uint8_t kCode = ServerCode::Ev::kBetTable;
  static constexpr std::uint8_t kSubCode = ServerCode::BetTableEv::kVideoRewardPaid;

  std::int32_t silverCoin = 0;      // the wallet after it
  std::int32_t secondsToVideo = 0;  // until the next one may be watched

  static constexpr auto kFields = std::tuple{
      field::Int32(1, &VideoRewardPaid::silverCoin),
      field::Int32(2, &VideoRewardPaid::secondsToVideo),
  };

  static std::optional<VideoRewardPaid> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const VideoRewardPaid&) const = default;
};

}  // namespace mj

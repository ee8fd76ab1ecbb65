#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// The red-gem lottery's draw (event 6/5), before the wallet update that follows it.
struct LotteryResult {
  static constexpr std::uint8_t kCode = ServerCode::Ev::kTournament;
  static constexpr std::uint8_t kSubCode = ServerCode::TournamentEv::kLottery;

  std::int32_t redGems = 0;  // the gems drawn

  static constexpr auto kFields = std::tuple{
      field::Int32(1, &LotteryResult::redGems),
  };

  static std::optional<LotteryResult> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const LotteryResult&) const = default;
};

}  // namespace mj

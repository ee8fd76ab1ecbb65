#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// Seated at a game table (event 4/3), with a person or a bot.
struct SeatGrant {
  static constexpr std::uint8_t kCode = ServerCode::Ev::kBetTable;
  static constexpr std::uint8_t kSubCode = ServerCode::BetTableEv::kSeat;

  std::int32_t silverCoin = 0;
  bool bigSlam = false;  // a big-slam (gold) table

  static constexpr auto kFields = std::tuple{
      field::Int32(1, &SeatGrant::silverCoin),
      field::Bool(2, &SeatGrant::bigSlam),
  };

  static std::optional<SeatGrant> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const SeatGrant&) const = default;
};

}  // namespace mj

#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// The tournament panel's state for the account (event 6/1).
struct TournamentStatus {
  static constexpr std::uint8_t kCode = ServerCode::Ev::kTournament;
  static constexpr std::uint8_t kSubCode = ServerCode::TournamentEv::kStatus;

  std::uint8_t stage = 0;      // Tournament::kOff .. kClosed
  std::int32_t seconds = 0;    // left in the phase
  std::int32_t coinsWon = 0;   // in the period
  std::int32_t ranking = 0;    // the account's place from 1, 0 when unranked
  std::int32_t award = 0;      // red gems for that place, once the period ended
  std::int32_t rankCount = 0;  // players ranked
  std::int32_t period = 0;     // the period shown, 0 before the first

  static constexpr auto kFields = std::tuple{
      field::Byte(1, &TournamentStatus::stage),     field::Int32(2, &TournamentStatus::seconds),
      field::Int32(3, &TournamentStatus::coinsWon), field::Int32(4, &TournamentStatus::ranking),
      field::Int32(5, &TournamentStatus::award),    field::Int32(6, &TournamentStatus::rankCount),
      field::Int32(7, &TournamentStatus::period),
  };

  static std::optional<TournamentStatus> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const TournamentStatus&) const = default;
};

}  // namespace mj

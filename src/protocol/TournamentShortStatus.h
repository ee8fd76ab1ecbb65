#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// The answer to a join (event 6/2): joined, or closed outside a running period.
struct TournamentShortStatus {
  static constexpr std::uint8_t kCode = ServerCode::Ev::kTournament;
  static constexpr std::uint8_t kSubCode = ServerCode::TournamentEv::kShortStatus;

  std::uint8_t stage = 0;  // Tournament::kJoined or kClosed

  static constexpr auto kFields = std::tuple{
      field::Byte(1, &TournamentShortStatus::stage),
  };

  static std::optional<TournamentShortStatus> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const TournamentShortStatus&) const = default;
};

}  // namespace mj

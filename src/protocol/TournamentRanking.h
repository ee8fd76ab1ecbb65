#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// The ranking (event 6/4): four strings a row (rank, nickname, coins won, award).
struct TournamentRanking {
  static constexpr std::uint8_t kCode = ServerCode::Ev::kTournament;
  static constexpr std::uint8_t kSubCode = ServerCode::TournamentEv::kRanking;

  std::vector<std::string> cells{};
  std::int32_t period = 0;  // 0 when none ran yet

  static constexpr auto kFields = std::tuple{
      field::Strings(1, &TournamentRanking::cells),
      field::Int32(2, &TournamentRanking::period),
  };

  static std::optional<TournamentRanking> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const TournamentRanking&) const = default;
};

}  // namespace mj

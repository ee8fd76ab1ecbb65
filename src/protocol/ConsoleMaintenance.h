/*
 * Defines the console's maintenance announcement as one number with its operation code and
 * sub-code, convertible to and from a parameter table.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// Console: announce maintenance (operation 7/4).
struct ConsoleMaintenance {
  static constexpr std::uint8_t kCode = ServerCode::Op::kConsole;
  static constexpr std::uint8_t kSubCode = ServerCode::ConsoleOp::kMaintenance;

  std::int32_t minutes = 0;  // until every player is disconnected; below 0 ends it

  // The field must stay signed, because a negative value such as -1 is what ends maintenance.
  static constexpr auto kFields = std::tuple{
      field::Int32(1, &ConsoleMaintenance::minutes),
  };

  static std::optional<ConsoleMaintenance> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const ConsoleMaintenance&) const = default;
};

}  // namespace mj

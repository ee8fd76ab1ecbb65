/*
 * Defines the console's gift interval setting as one number with its operation code and sub-code,
 * convertible to and from a parameter table.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// Console: the gift event's interval (operation 7/6).
struct ConsoleGiftInterval {
  static constexpr std::uint8_t kCode = ServerCode::Op::kConsole;
  static constexpr std::uint8_t kSubCode = ServerCode::ConsoleOp::kGiftInterval;

  // Whole minutes, 0 until set; half an hour is sent as 30.
  std::int32_t minutes = 0;

  static constexpr auto kFields = std::tuple{
      field::Int32(1, &ConsoleGiftInterval::minutes),
  };

  static std::optional<ConsoleGiftInterval> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const ConsoleGiftInterval&) const = default;
};

}  // namespace mj

/*
 * Defines the console's gift event switch as one flag with its operation code and sub-code,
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

// Console: gift event 0 on or off (operation 7/5).
struct ConsoleGiftEvent {
  static constexpr std::uint8_t kCode = ServerCode::Op::kConsole;
  static constexpr std::uint8_t kSubCode = ServerCode::ConsoleOp::kGiftEvent;

  // A default-constructed message switches the event off, so turning it on must be set explicitly.
  bool on = false;

  static constexpr auto kFields = std::tuple{
      field::Bool(1, &ConsoleGiftEvent::on),
  };

  static std::optional<ConsoleGiftEvent> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const ConsoleGiftEvent&) const = default;
};

}  // namespace mj

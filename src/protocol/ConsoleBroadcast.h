/*
 * Defines the console's rolling message as one string with its operation code and sub-code,
 * convertible to and from a parameter table.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// Console: roll a message for every player (operation 7/1).
struct ConsoleBroadcast {
  static constexpr std::uint8_t kCode = ServerCode::Op::kConsole;
  static constexpr std::uint8_t kSubCode = ServerCode::ConsoleOp::kBroadcast;

  std::string text{};

  // The text sits under key 1 because key 0 is the sub-code's.
  static constexpr auto kFields = std::tuple{
      field::String(1, &ConsoleBroadcast::text),
  };

  static std::optional<ConsoleBroadcast> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const ConsoleBroadcast&) const = default;
};

}  // namespace mj

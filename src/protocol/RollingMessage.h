/*
 * Declares the record of one rolling text line, with its codes, its field list and its conversions
 * to and from a parameter table.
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

// A line for the rolling message panel of every scene (event 7/1).
struct RollingMessage {
  static constexpr std::uint8_t kCode = ServerCode::Ev::kBroadcast;
  static constexpr std::uint8_t kSubCode = ServerCode::BroadcastEv::kRollingMessage;

  std::string text{};

  // Key 0 of an event holds the sub-code, so the text sits at key 1.
  static constexpr auto kFields = std::tuple{
      field::String(ServerCode::RollingMessageKey::kText, &RollingMessage::text),
  };

  static std::optional<RollingMessage> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const RollingMessage&) const = default;
};

}  // namespace mj

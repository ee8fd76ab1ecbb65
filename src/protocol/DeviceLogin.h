/*
 * Defines the device account login as two strings with their operation code and sub-code,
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

// A login with the device account (operation 2/1, sealed).
struct DeviceLogin {
  static constexpr std::uint8_t kCode = ServerCode::Op::kLogin;
  static constexpr std::uint8_t kSubCode = ServerCode::LoginOp::kDevice;

  std::string name{};
  std::string password{};

  // Name and password are both strings, so swapping their keys would still compile but exchange
  // them on the wire.
  static constexpr auto kFields = std::tuple{
      field::String(1, &DeviceLogin::name),
      field::String(2, &DeviceLogin::password),
  };

  static std::optional<DeviceLogin> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const DeviceLogin&) const = default;
};

}  // namespace mj

#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// A login refused (event 2/5), also the answer to a registration during maintenance.
struct LoginRefusal {
  static constexpr std::uint8_t kCode = ServerCode::Ev::kLoginResult;
  static constexpr std::uint8_t kSubCode = ServerCode::LoginEv::kRefused;

  std::uint8_t reason = 0;                // ServerCode::LoginRefusal, or a failure code
  std::optional<std::int32_t> minutes{};  // with LoginRefusal::kMaintenance: minutes until it ends

  static constexpr auto kFields = std::tuple{
      field::Byte(1, &LoginRefusal::reason),
      field::Int32(2, &LoginRefusal::minutes),
  };

  static std::optional<LoginRefusal> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const LoginRefusal&) const = default;
};

}  // namespace mj

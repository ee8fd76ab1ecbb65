#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// Registration of a device account (operation 1/1, sealed).
struct RegisterRequest {
  static constexpr std::uint8_t kCode = ServerCode::Op::kRegister;
  static constexpr std::uint8_t kSubCode = ServerCode::RegisterOp::kRegister;

  std::string name{};  // the device account's name
  std::string nickname{};
  std::int32_t kind = 0;  // 0: a device account, the only kind registered

  static constexpr auto kFields = std::tuple{
      field::String(1, &RegisterRequest::name),
      field::String(2, &RegisterRequest::nickname),
      field::Int32(3, &RegisterRequest::kind),
  };

  static std::optional<RegisterRequest> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const RegisterRequest&) const = default;
};

}  // namespace mj

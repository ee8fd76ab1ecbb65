#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// A device account registered (event 1/1): the password the server issued for it, the only way
// back into the account.
struct Registered {
  static constexpr std::uint8_t kCode = ServerCode::Ev::kRegisterResult;
  static constexpr std::uint8_t kSubCode = ServerCode::RegisterEv::kRegistered;

  std::string password{};

  static constexpr auto kFields = std::tuple{
      field::String(1, &Registered::password),
  };

  static std::optional<Registered> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const Registered&) const = default;
};

}  // namespace mj

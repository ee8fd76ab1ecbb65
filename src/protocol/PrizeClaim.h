#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// What a player who won a tournament award mails to claim its prize (event 3/2).
struct PrizeClaim {
  static constexpr std::uint8_t kCode = ServerCode::Ev::kWallet;
  static constexpr std::uint8_t kSubCode = ServerCode::WalletEv::kPrizeClaim;

  std::string email{};    // where to mail
  std::string account{};  // the account's name
  std::string code{};     // the claim code, kept in the audit log

  static constexpr auto kFields = std::tuple{
      field::String(1, &PrizeClaim::email),
      field::String(2, &PrizeClaim::account),
      field::String(3, &PrizeClaim::code),
  };

  static std::optional<PrizeClaim> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const PrizeClaim&) const = default;
};

}  // namespace mj

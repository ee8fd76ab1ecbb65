#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "protocol/RecordField.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// A login with the games-service account (operation 2/2, sealed).
struct GamesServiceLogin {
  static constexpr std::uint8_t kCode = ServerCode::Op::kLogin;
  static constexpr std::uint8_t kSubCode = ServerCode::LoginOp::kGamesService;

  std::string account{};  // the games-service account id
  std::string nickname{};
  std::string token{};  // the games service's ID token (IdToken)

  static constexpr auto kFields = std::tuple{
      field::String(1, &GamesServiceLogin::account),
      field::String(2, &GamesServiceLogin::nickname),
      field::String(3, &GamesServiceLogin::token),
  };

  static std::optional<GamesServiceLogin> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const GamesServiceLogin&) const = default;
};

}  // namespace mj

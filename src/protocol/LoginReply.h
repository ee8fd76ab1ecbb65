#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "protocol/AwayHandResult.h"
#include "protocol/RecordField.h"
#include "protocol/RunningHand.h"
#include "protocol/ServerCode.h"
#include "wire/ParameterTable.h"

namespace mj {

// The answer to a good login (event 2/4): the player state, the hand that holds the account's
// seat, and the result of a hand that ended while the account had no session
// (docs/messages.md, "The login reply").
struct LoginReply {
  static constexpr std::uint8_t kCode = ServerCode::Ev::kLoginResult;
  static constexpr std::uint8_t kSubCode = ServerCode::LoginEv::kLoggedIn;

  std::int32_t silverCoin = 0;
  std::string nickname{};
  std::int32_t goldCoin = 0;
  std::int32_t redGem = 0;
  std::int32_t secondsToVideo = 0;  // until the next video reward
  std::int32_t videoReward = 0;     // the reward when a video may be watched now, else 0
  std::optional<std::int32_t> interstitialMode{};  // AdsIntMode: 0 normal, 1 double, 2 full
  std::optional<RunningHand> hand{};
  std::optional<AwayHandResult> away{};  // sent once, then forgotten by the server

  static constexpr auto kFields = std::tuple{
      field::Int32(1, &LoginReply::silverCoin),
      field::String(2, &LoginReply::nickname),
      field::Int32(3, &LoginReply::goldCoin),
      field::Int32(4, &LoginReply::redGem),
      field::Int32(5, &LoginReply::secondsToVideo),
      field::Int32(6, &LoginReply::videoReward),
      field::Int32(7, &LoginReply::interstitialMode),
      field::Group(&LoginReply::hand),
      field::Group(&LoginReply::away),
  };

  static std::optional<LoginReply> ToData(const ParameterTable& table);
  ParameterTable ToDictionary() const;

  bool operator==(const LoginReply&) const = default;
};

}  // namespace mj

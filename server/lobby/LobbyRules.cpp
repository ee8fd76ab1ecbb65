/*
 * Works out lottery draws, video rewards and the records that show a wallet to the client. Nothing
 * here alters a wallet: LotteryDraw and VideoReward return a WalletChange to be applied elsewhere,
 * or nothing when refused. The random roll is made apart from the draw, so a draw is fully
 * determined by its arguments and the settings.
 */
#include "server/lobby/LobbyRules.h"

#include <sodium.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace mj::server {

std::uint32_t LobbyRules::TotalWeight() const {
  std::uint32_t total = 0;
  for (const Prize& p : settings_.lotteryPrizes) total += p.weight;
  return total;
}

std::uint32_t LobbyRules::Roll(std::uint32_t bound) {
  // sodium_init returns 1 when it has already run, so only a negative result is a failure.
  if (bound == 0 || sodium_init() < 0) return 0;
  return randombytes_uniform(bound);
}

std::optional<WalletChange> LobbyRules::LotteryDraw(const Wallet& wallet,
                                                    std::uint32_t roll) const {
  if (wallet.redGems < settings_.lotteryCost || settings_.lotteryPrizes.empty()) {
    return std::nullopt;
  }
  std::int64_t prize = 0;
  for (const Prize& p : settings_.lotteryPrizes) {
    // Walks the weights, with roll expected below TotalWeight. For weights 70, 25 and 5, a roll of
    // 80 passes the first, becomes 10 and takes the second. A roll beyond the total wins nothing
    // but still costs.
    if (roll < p.weight) {
      prize = p.redGems;
      break;
    }
    roll -= p.weight;
  }
  WalletChange change;
  // One net amount: a prize of 50 at a cost of 10 gives +40.
  change.redGems = prize - settings_.lotteryCost;
  change.reason = "lottery";
  return change;
}

std::optional<WalletChange> LobbyRules::VideoReward(const Wallet& wallet,
                                                    std::int64_t nowSeconds) const {
  if (nowSeconds < wallet.videoReadyAt) return std::nullopt;
  WalletChange change;
  change.silver = settings_.videoReward;
  // An absolute time, counted from this claim rather than from the previous deadline.
  change.videoReadyAt = nowSeconds + settings_.videoCooldownSeconds;
  change.reason = "video";
  return change;
}

std::int32_t LobbyRules::SecondsUntilVideo(const Wallet& wallet, std::int64_t nowSeconds) {
  return Clamp32(std::max<std::int64_t>(wallet.videoReadyAt - nowSeconds, 0));
}

std::int32_t LobbyRules::Clamp32(std::int64_t value) {
  // Saturates instead of wrapping: 3000000000 becomes 2147483647, where a bare cast would turn
  // negative.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

WalletUpdate LobbyRules::WalletRecord(const Wallet& wallet) {
  return {.goldCoin = Clamp32(wallet.gold),
          .redGem = Clamp32(wallet.redGems),
          .silverCoin = Clamp32(wallet.silver),
          .away = std::nullopt};
}

AwayHandResult LobbyRules::AwayRecord(const AwayHand& hand) {
  return {.result = hand.result, .coins = Clamp32(hand.coins), .gold = hand.gold};
}

LoginReply LobbyRules::LoginState(const Wallet& wallet, std::string nickname,
                                  std::int64_t nowSeconds, std::int32_t interstitialMode) const {
  // Asks VideoReward itself and drops the change, so the login screen and the payment follow the
  // same rule.
  const bool videoReady = VideoReward(wallet, nowSeconds).has_value();
  return {.silverCoin = Clamp32(wallet.silver),
          .nickname = std::move(nickname),
          .goldCoin = Clamp32(wallet.gold),
          .redGem = Clamp32(wallet.redGems),
          .secondsToVideo = SecondsUntilVideo(wallet, nowSeconds),
          .videoReward = Clamp32(videoReady ? settings_.videoReward : 0),
          .interstitialMode = interstitialMode,
          .hand = std::nullopt,
          .away = std::nullopt};
}

// Needs the wallet as it stands after the reward; an earlier copy would show the old silver and no
// wait.
VideoRewardPaid LobbyRules::VideoPaid(const Wallet& wallet, std::int64_t nowSeconds) {
  return {.silverCoin = Clamp32(wallet.silver),
          .secondsToVideo = SecondsUntilVideo(wallet, nowSeconds)};
}

}  // namespace mj::server

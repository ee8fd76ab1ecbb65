#include "server/lobby/LobbyRules.h"

#include <sodium.h>

#include <algorithm>
#include <limits>

#include "protocol/ServerCode.h"

namespace mj::server {

std::uint32_t LobbyRules::TotalWeight() const {
  std::uint32_t total = 0;
  for (const Prize& p : settings_.lotteryPrizes) total += p.weight;
  return total;
}

std::uint32_t LobbyRules::Roll(std::uint32_t bound) {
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
    if (roll < p.weight) {
      prize = p.redGems;
      break;
    }
    roll -= p.weight;
  }
  WalletChange change;
  change.redGems = prize - settings_.lotteryCost;
  change.reason = "lottery";
  return change;
}

std::optional<WalletChange> LobbyRules::VideoReward(const Wallet& wallet,
                                                    std::int64_t nowSeconds) const {
  if (nowSeconds < wallet.videoReadyAt) return std::nullopt;
  WalletChange change;
  change.silver = settings_.videoReward;
  change.videoReadyAt = nowSeconds + settings_.videoCooldownSeconds;
  change.reason = "video";
  return change;
}

std::int32_t LobbyRules::SecondsUntilVideo(const Wallet& wallet, std::int64_t nowSeconds) {
  return Clamp32(std::max<std::int64_t>(wallet.videoReadyAt - nowSeconds, 0));
}

std::int32_t LobbyRules::Clamp32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

ParameterTable LobbyRules::WalletEvent(const Wallet& wallet) {
  using K = ServerCode::WalletUpdateKey;
  ParameterTable t;
  t.Set(ServerCode::kSubCodeKey, ServerCode::WalletEv::kUpdate);
  t.Set(K::kGoldCoin, Clamp32(wallet.gold));
  t.Set(K::kRedGem, Clamp32(wallet.redGems));
  t.Set(K::kSilverCoin, Clamp32(wallet.silver));
  return t;
}

void LobbyRules::SetAwayHand(ParameterTable& event, const AwayHand& hand) {
  using K = ServerCode::LoginKey;
  event.Set(K::kAwayResult, hand.result);
  event.Set(K::kAwayCoins, Clamp32(hand.coins));
  event.Set(K::kAwayGold, hand.gold);
}

}  // namespace mj::server

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/AwayHandResult.h"
#include "protocol/LoginReply.h"
#include "protocol/VideoRewardPaid.h"
#include "protocol/WalletUpdate.h"
#include "server/store/StoreTypes.h"

namespace mj::server {

// The lobby's wallet rules: the red-gem lottery, the video reward, and the events that report
// a wallet. Pure: the caller applies the changes to the store.
class LobbyRules {
 public:
  struct Prize {
    std::int64_t redGems = 0;
    std::uint32_t weight = 1;
  };
  struct Settings {
    std::int64_t lotteryCost = 500;  // red gems one draw takes, and the least that may draw
    // Gems paid per draw, by weight. Below the cost on average, so the draws end.
    std::vector<Prize> lotteryPrizes{{0, 50}, {100, 30}, {300, 15}, {1000, 5}};
    std::int64_t videoReward = 100;  // silver coins per watched video
    std::int64_t videoCooldownSeconds = 600;
  };

  explicit LobbyRules(Settings settings) : settings_(std::move(settings)) {}
  const Settings& settings() const { return settings_; }

  // The change one lottery draw makes (cost and prize), or empty when the wallet may not draw.
  // roll is uniform in [0, total weight).
  std::optional<WalletChange> LotteryDraw(const Wallet& wallet, std::uint32_t roll) const;
  std::uint32_t TotalWeight() const;
  static std::uint32_t Roll(std::uint32_t bound);  // uniform, from libsodium

  // The video reward, or empty while the cool-down runs.
  std::optional<WalletChange> VideoReward(const Wallet& wallet, std::int64_t nowSeconds) const;
  static std::int32_t SecondsUntilVideo(const Wallet& wallet, std::int64_t nowSeconds);

  // The wallet update (event 3/1).
  static WalletUpdate WalletRecord(const Wallet& wallet);
  // The away keys (11-13) of the login reply, and of the wallet update of a player who left
  // the table for the lobby before the hand ended.
  static AwayHandResult AwayRecord(const AwayHand& hand);
  // The login reply's player state (keys 1-7); the caller adds the hand and the away keys.
  LoginReply LoginState(const Wallet& wallet, std::string nickname, std::int64_t nowSeconds,
                        std::int32_t interstitialMode) const;
  // The bet table's answer to its video reward (event 4/6), paid or not.
  static VideoRewardPaid VideoPaid(const Wallet& wallet, std::int64_t nowSeconds);

  // Balances go out as 32-bit integers; a larger store value shows as the largest.
  static std::int32_t Clamp32(std::int64_t value);

 private:
  Settings settings_;
};

}  // namespace mj::server

/*
 * Checks the lobby's money rules with fixed settings, rolls and times, so each expected change can
 * be worked out by hand. Wallets are written by position: the third number is the red gems and the
 * fourth the time the video is next ready.
 */
#include <gtest/gtest.h>

#include "server/lobby/LobbyRules.h"

namespace mj::server {
namespace {

TEST(LobbyRules, ALotteryDrawTakesItsCostAndPaysThePrizeTheRollLandsOn) {
  LobbyRules::Settings settings;
  settings.lotteryCost = 500;
  settings.lotteryPrizes = {{0, 50}, {100, 30}, {1000, 20}};
  const LobbyRules rules(settings);
  EXPECT_EQ(rules.TotalWeight(), 100u);
  EXPECT_FALSE(rules.LotteryDraw({0, 0, 499, 0}, 0));
  struct Case {
    std::uint32_t roll;
    // The weights split the rolls into 0-49, 50-79 and 80-99. The change is prize less cost, so
    // roll 80 gives 1000 - 500 = 500.
    std::int64_t change;
  } cases[] = {{0, -500}, {49, -500}, {50, -400}, {79, -400}, {80, 500}, {99, 500}};
  for (const Case& c : cases) {
    auto draw = rules.LotteryDraw({0, 0, 500, 0}, c.roll);
    ASSERT_TRUE(draw) << c.roll;
    EXPECT_EQ(draw->redGems, c.change) << c.roll;
    EXPECT_EQ(draw->silver, 0);
  }
  EXPECT_LT(LobbyRules::Roll(7), 7u);
}

TEST(LobbyRules, TheVideoPaysOncePerCoolDown) {
  LobbyRules::Settings settings;
  settings.videoReward = 100;
  settings.videoCooldownSeconds = 600;
  const LobbyRules rules(settings);
  // A video is payable at the very second it becomes ready, and the next one 600 seconds later, at
  // 1600.
  auto paid = rules.VideoReward({0, 0, 0, 1000}, 1000);
  ASSERT_TRUE(paid);
  EXPECT_EQ(paid->silver, 100);
  EXPECT_EQ(paid->videoReadyAt, 1600);
  EXPECT_FALSE(rules.VideoReward({0, 0, 0, 1600}, 1599));
  EXPECT_EQ(LobbyRules::SecondsUntilVideo({0, 0, 0, 1600}, 1000), 600);
  EXPECT_EQ(LobbyRules::SecondsUntilVideo({0, 0, 0, 1600}, 2000), 0);
}

TEST(LobbyRules, TheWalletEventCarriesGoldGemsAndSilverClampedTo32Bits) {
  const auto t = LobbyRules::WalletEvent({5'000'000'000, 2, 3, 0});
  EXPECT_EQ(t.GetByte(0), 1);
  EXPECT_EQ(t.GetInt(1), 2);
  EXPECT_EQ(t.GetInt(2), 3);
  EXPECT_EQ(t.GetInt(3), 2147483647);
}

}  // namespace
}  // namespace mj::server

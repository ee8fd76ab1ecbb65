/*
 * Exercises the lobby's lottery, video reward and client records with plain values: a test sets up
 * a Settings where amounts matter, builds a LobbyRules, and passes the wallet, the roll and the
 * current time as arguments. Time is therefore just a number, and edges such as one second early
 * can be hit exactly. The record tests turn the result into a ParameterTable and compare it with a
 * table written out key by key.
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
  // The third wallet value pays the cost, so 499 against 500 gives no draw, while exactly 500
  // below is enough.
  EXPECT_FALSE(rules.LotteryDraw({0, 0, 499, 0}, 0));
  struct Case {
    std::uint32_t roll;
    std::int64_t change;
  } cases[] = {{0, -500}, {49, -500}, {50, -400}, {79, -400}, {80, 500}, {99, 500}};
  // The weights 50, 30 and 20 cut the rolls into 0-49, 50-79 and 80-99. The change is the prize
  // less the cost: roll 50 gives 100 - 500 = -400, roll 80 gives 1000 - 500 = 500.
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
  // A wallet whose ready time equals the current time is already paid; the next ready time is 1000
  // + 600.
  auto paid = rules.VideoReward({0, 0, 0, 1000}, 1000);
  ASSERT_TRUE(paid);
  EXPECT_EQ(paid->silver, 100);
  EXPECT_EQ(paid->videoReadyAt, 1600);
  EXPECT_FALSE(rules.VideoReward({0, 0, 0, 1600}, 1599));
  EXPECT_EQ(LobbyRules::SecondsUntilVideo({0, 0, 0, 1600}, 1000), 600);
  // Once the ready time has passed the wait stops at 0 and does not go to -400.
  EXPECT_EQ(LobbyRules::SecondsUntilVideo({0, 0, 0, 1600}, 2000), 0);
}

// The tables below are the events as the server wrote them by hand, key by key.
TEST(LobbyRules, TheWalletUpdateCarriesGoldGemsSilverAndTheAwayHandClampedTo32Bits) {
  const Wallet wallet{5'000'000'000, 2, 3, 0};
  const ParameterTable plain{{0, std::uint8_t{1}},
                             {1, std::int32_t{2}},
                             {2, std::int32_t{3}},
                             {3, std::int32_t{2147483647}}};
  EXPECT_EQ(LobbyRules::WalletRecord(wallet).ToDictionary(), plain);

  WalletUpdate lost = LobbyRules::WalletRecord(wallet);
  // Keys 11 to 13 appear only when away is set; the loss beyond 32 bits stops at the lowest int32.
  lost.away = LobbyRules::AwayRecord({2, -5'000'000'000, true});
  ParameterTable withAway = plain;
  withAway.Set(11, std::uint8_t{2});
  withAway.Set(12, std::int32_t{-2147483647 - 1});
  withAway.Set(13, true);
  EXPECT_EQ(lost.ToDictionary(), withAway);
}

TEST(LobbyRules, TheLoginStateOffersTheVideoRewardOnlyOnceItMayBeWatched) {
  LobbyRules::Settings settings;
  settings.videoReward = 100;
  const LobbyRules rules(settings);
  struct Case {
    std::int64_t readyAt;
    std::int32_t seconds, reward;
  } cases[] = {{1000, 0, 100}, {1600, 600, 0}, {999, 0, 100}};
  for (const Case& c : cases) {
    const Wallet wallet{5000, 12, 3'000'000'000, c.readyAt};
    EXPECT_EQ(rules.LoginState(wallet, "阿華", 1000, 2).ToDictionary(),
              (ParameterTable{{0, std::uint8_t{4}},
                              {1, std::int32_t{5000}},
                              {2, std::string("阿華")},
                              {3, std::int32_t{12}},
                              {4, std::int32_t{2147483647}},
                              {5, c.seconds},
                              {6, c.reward},
                              {7, std::int32_t{2}}}))
        << c.readyAt;
  }
}

TEST(LobbyRules, TheVideoRewardPaidAtTheBetTableCarriesTheWalletAndTheWait) {
  EXPECT_EQ(LobbyRules::VideoPaid({700, 0, 0, 1600}, 1000).ToDictionary(),
            (ParameterTable{{0, std::uint8_t{6}}, {1, std::int32_t{700}}, {2, std::int32_t{600}}}));
}

}  // namespace
}  // namespace mj::server

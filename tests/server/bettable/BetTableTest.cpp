/*
 * Checks the rules for taking a seat at a bet table and the queue that pairs the players waiting
 * for one. The stake rules turn a wallet into a highest stake and a reason for refusal. The
 * matchmaker takes the time as an argument, so waits are tested without a clock.
 */
#include <gtest/gtest.h>

#include "server/bettable/Matchmaker.h"
#include "server/bettable/StakeRules.h"

namespace mj::server {
namespace {

// The highest stake is the silver divided by 100, rounded down and held between 1 and 10: 999
// gives 9, while 0 still gives 1. Big slam opens at 50 gold.
TEST(StakeRules, TheHighestStakeFollowsTheSilverCoinsBetweenOneAndTheMaximum) {
  const StakeRules rules({100, 10, 50});
  struct Case {
    std::int64_t silver;
    std::int32_t maxBet;
  } cases[] = {{0, 1}, {99, 1}, {200, 2}, {999, 9}, {1000, 10}, {1'000'000'000'000, 10}};
  for (const Case& c : cases) EXPECT_EQ(rules.MaxBet({c.silver, 0, 0, 0}), c.maxBet) << c.silver;
  EXPECT_FALSE(rules.BigSlam({0, 49, 0, 0}));
  EXPECT_TRUE(rules.BigSlam({0, 50, 0, 0}));
}

// The figure depends on the maximum as well as the stake: 5 gives 1 when the maximum is 10, but 2
// when it is 5.
TEST(StakeRules, TheBigStakeIsTheClientsFigure) {
  const std::int32_t expected[] = {0, 0, 1, 1, 1, 2, 2, 3, 3, 5};  // stakes 1..10 at max 10
  for (std::int32_t stake = 1; stake <= 10; ++stake) {
    EXPECT_EQ(StakeRules::BigBet(stake, 10), expected[stake - 1]) << stake;
  }
  EXPECT_EQ(StakeRules::BigBet(5, 5), 2);
  EXPECT_EQ(StakeRules::BigBet(2, 2), 0);
}

TEST(StakeRules, ASeatNeedsAStakeInRangeAndTheCoinsOfTheTablesKind) {
  const StakeRules rules({100, 10, 50});
  struct Case {
    Wallet wallet;
    std::int32_t stake;
    bool bigSlam;
    bool ok;
  } cases[] = {
      {{500, 0, 0, 0}, 5, false, true},
      {{500, 0, 0, 0}, 6, false, false},  // above the highest stake
      {{500, 0, 0, 0}, 0, false, false},
      {{2, 0, 0, 0}, 1, false, true},
      {{0, 0, 0, 0}, 1, false, false},     // no silver coin for the stake
      {{0, 60, 0, 0}, 1, true, true},      // big slam: gold pays, whatever the silver
      {{1000, 1, 0, 0}, 10, true, false},  // big stake 5 in gold
  };
  // A null refusal means the seat is granted. In the last row 1000 silver allows stake 10, but its
  // big stake of 5 is more than the single gold coin.
  for (const Case& c : cases) {
    EXPECT_EQ(rules.SeatRefusal(c.wallet, c.stake, c.bigSlam) == nullptr, c.ok)
        << c.wallet.silver << " " << c.stake;
  }
}

TEST(Matchmaker, PairsTheLongestWaitingAtTheSameStakeAndKindOnly) {
  Matchmaker m(3000);
  std::optional<Matchmaker::Pair> pair;
  // The return value tells whether the session was accepted; a match comes back through pair,
  // which a later call without a match empties again.
  EXPECT_TRUE(m.Enqueue(1, 3, false, 0, &pair));
  EXPECT_FALSE(pair);
  EXPECT_FALSE(m.Enqueue(1, 3, false, 0, &pair));  // already waiting
  m.Enqueue(2, 4, false, 0, &pair);                // another stake
  EXPECT_FALSE(pair);
  m.Enqueue(3, 3, true, 0, &pair);  // another kind
  EXPECT_FALSE(pair);
  m.Enqueue(4, 3, false, 0, &pair);
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->first, 1u);
  EXPECT_EQ(pair->second, 4u);
  m.Enqueue(5, 3, false, 0, &pair);
  EXPECT_FALSE(pair);
  EXPECT_FALSE(m.IsQueued(1));
  EXPECT_EQ(m.Waiting(), 3u);  // 2, 3 and 5
}

// Session 1 is due at 3000 and not at 2999, and is not reported again at 3500. Session 2 would be
// due at 4000 but is removed first.
TEST(Matchmaker, ReportsABotDueOncePerWaiterAfterTheWait) {
  Matchmaker m(3000);
  std::optional<Matchmaker::Pair> pair;
  m.Enqueue(1, 3, false, 0, &pair);
  m.Enqueue(2, 4, false, 1000, &pair);
  EXPECT_TRUE(m.BotsDue(2999).empty());
  EXPECT_EQ(m.BotsDue(3000), std::vector<SessionId>{1});
  EXPECT_TRUE(m.BotsDue(3500).empty());
  EXPECT_TRUE(m.Remove(2));
  EXPECT_TRUE(m.BotsDue(10000).empty());
  EXPECT_FALSE(m.Remove(2));
}

}  // namespace
}  // namespace mj::server

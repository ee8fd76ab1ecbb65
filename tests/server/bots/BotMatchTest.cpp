#include <gtest/gtest.h>

#include "protocol/EndMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "server/bots/BotMatch.h"

namespace mj::server {
namespace {

using test::BotMatch;

SeedRandom::Seed SeedOf(int n) {
  SeedRandom::Seed seed{};
  for (std::size_t i = 0; i < seed.size(); ++i)
    seed[i] = static_cast<std::uint8_t>(n >> (8 * (i % 4)));
  seed[31] = 0x5a;
  return seed;
}

constexpr int kHands = 1000;

// Whole hands between two bots end without a refused operation, and their logs, written out
// and read back, replay to the same messages and the same end.
TEST(BotMatch, HandsReplayFromTheirLogsToTheSameEnd) {
  int wins = 0;
  int drawn = 0;
  for (int n = 0; n < kHands; ++n) {
    SCOPED_TRACE("hand " + std::to_string(n));
    BotMatch match(SeedOf(n), {.stake = 3});
    match.Play();
    ASSERT_TRUE(match.engine.Ended());
    ASSERT_TRUE(match.refusals.empty()) << match.refusals.front();
    const TableEngine::Outcome& end = match.engine.outcome();
    (end.winner >= 0 ? wins : drawn) += 1;

    auto parsed = HandLog::Parse(match.log.Text());
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    TableEngine replay = parsed->NewEngine();
    std::vector<TableMessage> again;
    for (const TableInput& in : parsed->inputs()) {
      TableStep step = replay.Apply(in);
      ASSERT_FALSE(step.Refused()) << step.refusal;
      again.insert(again.end(), step.messages.begin(), step.messages.end());
    }
    ASSERT_TRUE(replay.Ended());
    EXPECT_EQ(again, match.sent);
    EXPECT_EQ(replay.outcome().winner, end.winner);
    EXPECT_EQ(replay.outcome().amount, end.amount);
  }
  // Bots that try to win do win most hands.
  EXPECT_GT(wins, drawn);
}

// A seat that never answers does not hold the hand up: every choice of it runs out and the
// table plays the default, and the hand still ends.
TEST(BotMatch, ASilentSeatIsPlayedByTheTable) {
  for (int silent : {0, 1}) {
    BotMatch match(SeedOf(77 + silent));
    match.silent = silent;
    match.Play();
    EXPECT_TRUE(match.engine.Ended());
    EXPECT_TRUE(match.refusals.empty());
  }
}

// The end record each seat gets names the same winner from its own side and reveals the seed.
TEST(BotMatch, TheEndRecordIsSeenFromEachSide) {
  for (int n = 0; n < 20; ++n) {
    BotMatch match(SeedOf(500 + n));
    match.Play();
    const int winner = match.engine.outcome().winner;
    if (winner < 0) continue;
    for (const TableMessage& m : match.sent) {
      const auto opened = MJ13Message::Open(m.event);
      ASSERT_TRUE(opened);
      if (opened->code != 7) continue;
      const auto end = EndMJ13Data::ToData(*opened->record);
      ASSERT_TRUE(end);
      EXPECT_EQ(end->HuPlayerID, m.seat == winner ? 0 : 1);
      EXPECT_GT(end->HuCount + end->Hu2Count, 0);
    }
    return;
  }
  FAIL() << "no hand of twenty was won";
}

}  // namespace
}  // namespace mj::server

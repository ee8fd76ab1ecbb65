// The replay printer reads a hand's log as the seats were sent it: one line per move.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "protocol/MJ13Message.h"
#include "protocol/TipsMJ13Data.h"
#include "server/bots/BotMatch.h"
#include "server/table/HandReplay.h"

namespace mj::server {
namespace {

using test::BotMatch;

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

// Its lines follow the records the seats got: both deals, every draw and discard the other
// seat was told of (a turn offered again after a donden is no draw), and the end as the table
// settled it.
TEST(HandReplay, TellsEachMoveOfABotHandOnce) {
  for (int n = 0; n < 6; ++n) {
    SCOPED_TRACE("hand " + std::to_string(n));
    SeedRandom::Seed seed{};
    seed[0] = static_cast<std::uint8_t>(n);
    seed[5] = 0x21;
    BotMatch match(seed, {.stake = 2});
    match.Play();
    ASSERT_TRUE(match.engine.Ended());
    std::size_t draws = 0;
    std::size_t discards = 0;
    for (const TableMessage& m : match.sent) {
      const auto opened = MJ13Message::Open(m.event);
      if (opened->code != static_cast<std::uint8_t>(ServerMJ13Code::TIPS)) continue;
      const auto tips = TipsMJ13Data::ToData(*opened->record);
      (tips->kind == TipsMJ13Data::DRAW ? draws : discards) += 1;
    }
    const std::string text = HandReplay::Describe(match.log);
    EXPECT_EQ(text.rfind("dealer seat " + std::to_string(match.engine.dealer()) + ", stake 2\n", 0),
              0u);
    EXPECT_EQ(Count(text, " is dealt "), 2u);
    EXPECT_EQ(Count(text, " draws "), draws);
    EXPECT_EQ(Count(text, "0 discards ") + Count(text, "1 discards "), discards);
    const TableEngine::Outcome& end = match.engine.outcome();
    if (end.winner < 0) {
      EXPECT_EQ(Count(text, "the hand is drawn\n"), 1u);
    } else {
      EXPECT_EQ(Count(text, "seat " + std::to_string(end.winner) + " wins on "), 1u);
      EXPECT_NE(text.find("seat " + std::to_string(end.winner) + " receives " +
                          std::to_string(end.amount) + " from seat " +
                          std::to_string(1 - end.winner) + "\n"),
                std::string::npos);
    }
  }
}

}  // namespace
}  // namespace mj::server

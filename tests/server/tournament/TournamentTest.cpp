#include <gtest/gtest.h>

#include "server/TestDir.h"
#include "server/store/SqliteStore.h"
#include "server/tournament/Tournament.h"

namespace mj::server {
namespace {

// A period lasts 100 + 900 = 1000 seconds, so period n starts at 1000 * n. The awards go to first
// and second place.
Tournament::Settings Settings() {
  Tournament::Settings s;
  s.startSeconds = 1000;
  s.prepSeconds = 100;
  s.runSeconds = 900;
  s.awards = {300, 100};
  return s;
}

TEST(Tournament, PeriodsPrepareThenRunOneAfterTheOther) {
  const Tournament t(Settings());
  struct Case {
    std::int64_t now;
    std::int64_t period;
    bool running;
    std::int64_t left;
  } cases[] = {{999, 0, false, 0}, {1000, 1, false, 100}, {1099, 1, false, 1}, {1100, 1, true, 900},
               {1999, 1, true, 1}, {2000, 2, false, 100}, {2150, 2, true, 850}};
  // For example, 2150 is 1150 seconds after the start: one full period has passed and 150 seconds
  // of period 2 are gone. That is beyond the 100 of preparation, so it is running with 850 left.
  for (const Case& c : cases) {
    const auto phase = t.PhaseAt(c.now);
    EXPECT_EQ(phase.period, c.period) << c.now;
    // Period 0 means that the first one has not begun, so there is no phase to compare.
    if (c.period == 0) continue;
    EXPECT_EQ(phase.running, c.running) << c.now;
    EXPECT_EQ(phase.secondsLeft, c.left) << c.now;
  }
}

class TournamentFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = SqliteStore::Open(dir / "s.db");
    ASSERT_TRUE(opened);
    store = std::move(opened).value();
    for (const char* name : {"a", "b", "c"}) {
      Account account;
      account.name = name;
      account.nickname = std::string("N") + name;
      ids.push_back(store->CreateAccount(account)->id);
    }
  }
  TournamentStatus Status(AccountId id, std::int64_t now) {
    return *t.StatusRecord(*store, id, now);
  }
  std::uint8_t Joined(AccountId id, const char* nickname, std::int64_t now) {
    return t.JoinRecord(*store, id, nickname, now)->stage;
  }

  // Members are destroyed in reverse order, so the store is closed before its directory goes away.
  test::ServerTestDir dir;
  std::unique_ptr<SqliteStore> store;
  std::vector<AccountId> ids;
  Tournament t{Settings()};
};

TEST_F(TournamentFlow, AJoinedPlayerIsRankedAndClaimsItsAwardOnceAfterTheEnd) {
  // Preparing: stage 1 with the seconds left; joining is closed.
  EXPECT_EQ(Status(ids[0], 1050).stage, Tournament::kPreparing);
  EXPECT_EQ(Status(ids[0], 1050).seconds, 50);
  EXPECT_EQ(Joined(ids[0], "Na", 1050), Tournament::kClosed);
  // Running: stage 2 until joined, then 4 with the ranking.
  EXPECT_EQ(Status(ids[0], 1200).stage, Tournament::kOpen);
  EXPECT_EQ(Joined(ids[0], "Na", 1200), Tournament::kJoined);
  EXPECT_EQ(Joined(ids[1], "Nb", 1200), Tournament::kJoined);
  ASSERT_TRUE(t.RecordWin(*store, ids[1], 70, 1300));
  ASSERT_TRUE(t.RecordWin(*store, ids[2], 70, 1300));  // not joined: not ranked
  EXPECT_EQ(Status(ids[1], 1300), (TournamentStatus{.stage = Tournament::kIn,
                                                    .seconds = 700,
                                                    .coinsWon = 70,
                                                    .ranking = 1,
                                                    .award = 0,
                                                    .rankCount = 2,
                                                    .period = 1}));
  EXPECT_EQ(Status(ids[0], 1300).ranking, 2);
  auto ranking = t.RankingRecord(*store, 1300);
  ASSERT_TRUE(ranking);
  EXPECT_EQ(ranking->cells,
            (std::vector<std::string>{"1", "Nb", "70", "300", "2", "Na", "0", "100"}));
  EXPECT_EQ(ranking->period, 1);

  // Ended: stage 5 with the award until confirmed; the claim pays once.
  const TournamentStatus ended = Status(ids[1], 2010);
  EXPECT_EQ(ended.stage, Tournament::kEnded);
  EXPECT_EQ(ended.ranking, 1);
  EXPECT_EQ(ended.award, 300);
  EXPECT_EQ(ended.period, 1);
  // The table the server sends is the record's.
  EXPECT_EQ(t.StatusRecord(*store, ids[1], 2010)->ToDictionary(),
            (ParameterTable{{0, std::uint8_t{1}},
                            {1, Tournament::kEnded},
                            {2, std::int32_t{0}},
                            {3, std::int32_t{70}},
                            {4, std::int32_t{1}},
                            {5, std::int32_t{300}},
                            {6, std::int32_t{2}},
                            {7, std::int32_t{1}}}));
  EXPECT_EQ(Status(ids[2], 2010).stage, Tournament::kPreparing);
  EXPECT_EQ(t.EndAndClaimRecord(*store, ids[1], 2010)->stage, Tournament::kPreparing);
  EXPECT_EQ(t.EndAndClaimRecord(*store, ids[1], 2011)->stage, Tournament::kPreparing);
  EXPECT_EQ((*store->FindAccountById(ids[1]))->wallet.redGems, 300);
  // While period 2 prepares, the ranking shown is period 1's.
  EXPECT_EQ(t.RankingRecord(*store, 2010)->period, 1);
  EXPECT_EQ(t.JoinRecord(*store, ids[0], "Na", 2010)->ToDictionary(),
            (ParameterTable{{0, std::uint8_t{2}}, {1, Tournament::kClosed}}));
}

}  // namespace
}  // namespace mj::server

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "server/TestDir.h"
#include "server/store/SqliteStore.h"

extern char** environ;

namespace mj::server {
namespace {

std::unique_ptr<SqliteStore> OpenStore(const std::string& path) {
  auto store = SqliteStore::Open(path);
  EXPECT_TRUE(store) << store.error();
  return store ? std::move(store).value() : nullptr;
}

Account NewAccount(const std::string& name, std::int64_t silver = 1000) {
  Account a;
  a.name = name;
  a.nickname = "guest1";
  a.passwordHash = "hash";
  a.wallet.silver = silver;
  return a;
}

TEST(SqliteStore, MigratesAFreshFileAndKeepsItsRowsWhenOpenedAgain) {
  test::ServerTestDir dir;
  AccountId id = 0;
  {
    auto store = OpenStore(dir / "s.db");
    EXPECT_EQ(store->SchemaVersion(), 4);
    auto made = store->CreateAccount(NewAccount("a"));
    ASSERT_TRUE(made) << made.error();
    id = made->id;
  }
  auto store = OpenStore(dir / "s.db");
  EXPECT_EQ(store->SchemaVersion(), 4);
  auto found = store->FindAccountById(id);
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->name, "a");
  EXPECT_EQ((*found)->wallet.silver, 1000);
}

TEST(SqliteStore, NamesAreValuesNeverSql) {
  test::ServerTestDir dir;
  auto store = OpenStore(dir / "s.db");
  const std::string hostile = "x'); DROP TABLE accounts; --";
  ASSERT_TRUE(store->CreateAccount(NewAccount(hostile)));
  auto again = store->CreateAccount(NewAccount(hostile));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), Store::kNameTaken);
  auto found = store->FindAccount(hostile);
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->name, hostile);
  EXPECT_FALSE(*store->FindAccount("x"));
}

TEST(SqliteStore, AWalletChangeIsAllOrNothingWithItsAuditRow) {
  struct Case {
    std::int64_t silver;
    bool floor;
    bool ok;
    std::int64_t after;
    const char* audit;  // the new audit row, or null when none
  } cases[] = {
      {+50, false, true, 1050, "hand 50 0 0"},
      {-1000, false, true, 0, "hand -1000 0 0"},
      {-1001, false, false, 1000, nullptr},      // would go below zero: nothing changes
      {-5000, true, true, 0, "hand -1000 0 0"},  // a loss down to zero, audited as taken
  };
  for (const Case& c : cases) {
    test::ServerTestDir dir;
    auto store = OpenStore(dir / "s.db");
    const AccountId id = store->CreateAccount(NewAccount("a"))->id;
    WalletChange change;
    change.silver = c.silver;
    change.floorAtZero = c.floor;
    change.reason = "hand";
    auto result = store->ChangeWallet(id, change);
    EXPECT_EQ(result.ok(), c.ok) << c.silver;
    EXPECT_EQ((*store->FindAccountById(id))->wallet.silver, c.after) << c.silver;
    const auto audit = *store->AuditOf(id);
    ASSERT_EQ(audit.size(), c.audit ? 2u : 1u) << c.silver;  // "created" comes first
    if (c.audit) {
      EXPECT_EQ(audit.back(), c.audit);
    }
  }
}

TEST(SqliteStore, ASessionRowHoldsAcrossServersUntilItGoesStale) {
  test::ServerTestDir dir;
  auto store = OpenStore(dir / "s.db");
  const AccountId id = store->CreateAccount(NewAccount("a"))->id;
  EXPECT_TRUE(*store->ClaimSession(id, "one", 100, 0));
  EXPECT_TRUE(*store->ClaimSession(id, "one", 101, 0));    // its own row
  EXPECT_FALSE(*store->ClaimSession(id, "two", 102, 50));  // live elsewhere
  EXPECT_TRUE(*store->ClaimSession(id, "two", 300, 200));  // stale: heartbeat 101 < 200
  EXPECT_FALSE(*store->ClaimSession(id, "one", 301, 250));
  ASSERT_TRUE(store->Heartbeat("two", 500));  // keeps two's row live
  EXPECT_FALSE(*store->ClaimSession(id, "one", 501, 450));
  ASSERT_TRUE(store->ReleaseServerSessions("two"));
  EXPECT_TRUE(*store->ClaimSession(id, "one", 302, 250));
}

// The web host hands out only servers that still beat, the least loaded first; a server that
// stops cleanly takes its row with it.
TEST(SqliteStore, LiveServersAreTheOnesStillBeatingLeastLoadedFirst) {
  test::ServerTestDir dir;
  auto store = OpenStore(dir / "s.db");
  ASSERT_TRUE(store->AnnounceServer({"one", "127.0.0.1:7001", 40, 100}));
  ASSERT_TRUE(store->AnnounceServer({"two", "127.0.0.1:7002", 10, 100}));
  ASSERT_TRUE(store->AnnounceServer({"three", "127.0.0.1:7003", 0, 20}));  // silent since 20
  ASSERT_TRUE(store->AnnounceServer({"one", "127.0.0.1:7001", 5, 130}));   // its next beat
  const std::vector<ServerRow> live = *store->LiveServers(50);
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0], (ServerRow{"one", "127.0.0.1:7001", 5, 130}));
  EXPECT_EQ(live[1].serverId, "two");
  ASSERT_TRUE(store->ReleaseServerSessions("one"));
  ASSERT_EQ(store->LiveServers(50)->size(), 1u);
  EXPECT_EQ(store->LiveServers(0)->size(), 2u);
}

// The result of a hand an account was away for is told once: taken, it is gone; a later one
// replaces an earlier one not yet told.
TEST(SqliteStore, AnAwayHandIsKeptUntilTakenOnce) {
  test::ServerTestDir dir;
  AccountId id = 0;
  {
    auto store = OpenStore(dir / "s.db");
    id = store->CreateAccount(NewAccount("a"))->id;
    EXPECT_EQ(*store->TakeAwayHand(id), std::nullopt);
    ASSERT_TRUE(store->PutAwayHand(id, {2, -30, false}));
    ASSERT_TRUE(store->PutAwayHand(id, {1, 80, true}));
  }
  auto store = OpenStore(dir / "s.db");
  EXPECT_EQ(*store->TakeAwayHand(id), (AwayHand{1, 80, true}));
  EXPECT_EQ(*store->TakeAwayHand(id), std::nullopt);
}

TEST(SqliteStore, TournamentEntriesRankByCoinsAndPayTheirAwardOnce) {
  test::ServerTestDir dir;
  auto store = OpenStore(dir / "s.db");
  const AccountId a = store->CreateAccount(NewAccount("a"))->id;
  const AccountId b = store->CreateAccount(NewAccount("b"))->id;
  EXPECT_TRUE(*store->JoinPeriod(3, a, "A"));
  EXPECT_FALSE(*store->JoinPeriod(3, a, "A"));
  EXPECT_TRUE(*store->JoinPeriod(3, b, "B"));
  ASSERT_TRUE(store->AddPeriodWinnings(3, b, 40));
  ASSERT_TRUE(store->AddPeriodWinnings(3, a, 10));
  ASSERT_TRUE(store->AddPeriodWinnings(4, a, 99));  // not entered in 4: nothing
  const auto rows = *store->Ranking(3);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].nickname, "B");
  EXPECT_EQ(rows[0].coinsWon, 40);
  EXPECT_TRUE(store->Ranking(4)->empty());
  EXPECT_TRUE(*store->ClaimPeriodAward(3, b, 700));
  EXPECT_FALSE(*store->ClaimPeriodAward(3, b, 700));
  EXPECT_FALSE(*store->ClaimPeriodAward(3, 999, 700));
  EXPECT_EQ((*store->FindAccountById(b))->wallet.redGems, 700);
}

// Starts the writer with its output on a pipe; kills it after it has committed `after`
// changes, at whatever point of the next one it has reached.
void KillWriterMidWrite(const std::string& db, AccountId id, long after) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string account = std::to_string(id);
  std::string program = MJ_STORE_WRITER;
  char* argv[] = {program.data(), const_cast<char*>(db.c_str()), const_cast<char*>(account.c_str()),
                  nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  FILE* lines = ::fdopen(out[0], "r");
  long committed = 0;
  char line[32];
  while (committed < after && std::fgets(line, sizeof line, lines) != nullptr) {
    committed = std::strtol(line, nullptr, 10);
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::fclose(lines);
  EXPECT_GE(committed, after);
}

TEST(SqliteStore, AWriterKilledMidChangeLeavesTheOldOrTheNewWalletNeverNeither) {
  test::ServerTestDir dir;
  const std::string db = dir / "s.db";
  AccountId id = 0;
  {
    auto store = OpenStore(db);
    id = store->CreateAccount(NewAccount("a"))->id;
  }
  for (long round = 1; round <= 3; ++round) {
    KillWriterMidWrite(db, id, 40 * round);
    auto store = OpenStore(db);
    ASSERT_TRUE(store);
    const std::int64_t silver = (*store->FindAccountById(id))->wallet.silver;
    const auto audit = *store->AuditOf(id);
    // Every committed change is there with its audit row, and no half of one.
    EXPECT_EQ(silver, 1000 + static_cast<std::int64_t>(audit.size()) - 1) << round;
    EXPECT_GE(silver, 1000 + 40 * round) << round;
  }
}

TEST(SqliteStore, AHandSettlesBothSeatsAtOnceAndTheWinnerGetsOnlyWhatWasPaid) {
  struct Case {
    const char* what;
    std::int64_t loserHolds;  // -1: a bot loses (the house pays in full)
    bool winnerIsBot;
    bool gold;
    int winner;
    std::int64_t amount;
    std::int64_t paid;
  } cases[] = {
      {"paid in full", 1000, false, false, 0, 30, 30},
      {"floored at zero", 5, false, false, 1, 30, 5},
      {"nothing to pay", 0, false, false, 0, 30, 0},
      {"a bot loses", -1, false, false, 0, 30, 30},
      {"a bot wins from a floored person", 5, true, false, 1, 30, 5},
      {"gold at a big-slam table", 7, false, true, 0, 50, 7},
      {"drawn", 1000, false, false, -1, 0, 0},
  };
  for (const Case& c : cases) {
    test::ServerTestDir dir;
    auto store = OpenStore(dir / "s.db");
    const int w = c.winner < 0 ? 0 : c.winner;
    Account loserAccount =
        NewAccount("loser", c.gold ? 0 : std::max<std::int64_t>(c.loserHolds, 0));
    loserAccount.wallet.gold = c.gold ? c.loserHolds : 0;
    const AccountId winner = c.winnerIsBot ? 0 : store->CreateAccount(NewAccount("winner"))->id;
    const AccountId loser = c.loserHolds < 0 ? 0 : store->CreateAccount(loserAccount)->id;
    HandResult hand;
    hand.seats[static_cast<std::size_t>(w)] = winner;
    hand.seats[static_cast<std::size_t>(1 - w)] = loser;
    hand.winner = c.winner;
    hand.amount = c.amount;
    hand.gold = c.gold;
    auto settled = store->SettleHand(hand);
    ASSERT_TRUE(settled) << c.what << ": " << settled.error();
    EXPECT_EQ(settled->paid, c.paid) << c.what;
    auto coins = [&c](const Wallet& wallet) { return c.gold ? wallet.gold : wallet.silver; };
    if (winner != 0) {
      const std::int64_t start = c.gold ? 0 : 1000;
      EXPECT_EQ(coins((*store->FindAccountById(winner))->wallet), start + c.paid) << c.what;
      ASSERT_TRUE(settled->wallets[static_cast<std::size_t>(w)]) << c.what;
    }
    if (loser != 0) {
      EXPECT_EQ(coins((*store->FindAccountById(loser))->wallet), c.loserHolds - c.paid) << c.what;
    }
    EXPECT_EQ(*store->AuditLedger(), std::vector<std::string>()) << c.what;
    EXPECT_EQ(*store->SettledHands(), 1) << c.what;
  }
}

// A ledger spoiled by hand, as a writer that forgot a row or paid one side would leave it.
TEST(SqliteStore, TheAuditNamesEveryWalletAndHandThatDoesNotAddUp) {
  struct Case {
    const char* sql;
    const char* fault;
  } cases[] = {
      {"UPDATE wallets SET silver = silver + 10 WHERE account_id = 1",
       "account 1: silver 980, its audit rows sum to 970"},
      {"DELETE FROM audit WHERE hand_id = 1 AND account_id = 2",
       "hand 1: settled on one side only (account 2 has 0 rows)"},
      {"UPDATE audit SET silver = 40 WHERE hand_id = 1 AND account_id = 2",
       "hand 1: account 2 moved 40, the hand says 30"},
      {"UPDATE hands SET paid = 20 WHERE id = 1", "hand 1: account 1 moved -30, the hand says -20"},
      {"INSERT INTO audit (account_id, what, silver, hand_id) VALUES (2, 'hand', 0, 9)",
       "audit row 5: names hand 9, which was never settled"},
  };
  for (const Case& c : cases) {
    test::ServerTestDir dir;
    const std::string db = dir / "s.db";
    {
      auto store = OpenStore(db);
      const AccountId loser = store->CreateAccount(NewAccount("a"))->id;
      const AccountId winner = store->CreateAccount(NewAccount("b"))->id;
      HandResult hand;
      hand.seats = {loser, winner};
      hand.winner = 1;
      hand.amount = 30;
      ASSERT_TRUE(store->SettleHand(hand));
      ASSERT_EQ(*store->AuditLedger(), std::vector<std::string>());
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << c.sql;
    sqlite3_close(raw);
    auto store = OpenStore(db);
    const auto faults = *store->AuditLedger();
    EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end())
        << c.sql << "\n"
        << (faults.empty() ? "(no fault)" : faults.front());
  }
}

}  // namespace
}  // namespace mj::server

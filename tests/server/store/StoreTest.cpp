// The Store interface's behaviour, the same for every store: each test runs on SqliteStore (a
// file in a fresh directory) and on PgStore (a fresh database of MJ_TEST_PG_URL's cluster).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "StoreFixture.h"
#include "server/store/PgStore.h"
#include "server/store/SqliteStore.h"

namespace mj::server {
namespace {

using test::NewAccount;
using test::StoreTest;

TEST_P(StoreTest, NamesAreValuesNeverSql) {
  Store& store = Fresh();
  const std::string hostile = "x'); DROP TABLE accounts; --";
  ASSERT_TRUE(store.CreateAccount(NewAccount(hostile)));
  auto again = store.CreateAccount(NewAccount(hostile));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), Store::kNameTaken);
  auto found = store.FindAccount(hostile);
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->name, hostile);
  EXPECT_FALSE(*store.FindAccount("x"));
}

TEST_P(StoreTest, AWalletChangeIsAllOrNothingWithItsAuditRow) {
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
  Store& store = Fresh();
  int n = 0;
  for (const Case& c : cases) {
    const AccountId id = store.CreateAccount(NewAccount("a" + std::to_string(n++)))->id;
    WalletChange change;
    change.silver = c.silver;
    change.floorAtZero = c.floor;
    change.reason = "hand";
    auto result = store.ChangeWallet(id, change);
    EXPECT_EQ(result.ok(), c.ok) << c.silver;
    if (!c.ok) {
      EXPECT_EQ(result.error().message(), Store::kInsufficient);
    }
    EXPECT_EQ((*store.FindAccountById(id))->wallet.silver, c.after) << c.silver;
    const auto audit = *store.AuditOf(id);
    ASSERT_EQ(audit.size(), c.audit ? 2u : 1u) << c.silver;  // "created" comes first
    if (c.audit) {
      EXPECT_EQ(audit.back(), c.audit);
    }
  }
}

TEST_P(StoreTest, ASessionRowHoldsAcrossServersUntilItGoesStale) {
  Store& store = Fresh();
  const AccountId id = store.CreateAccount(NewAccount("a"))->id;
  EXPECT_TRUE(*store.ClaimSession(id, "one", 100, 0));
  EXPECT_TRUE(*store.ClaimSession(id, "one", 101, 0));     // its own row
  EXPECT_FALSE(*store.ClaimSession(id, "two", 102, 50));   // live elsewhere
  EXPECT_TRUE(*store.ClaimSession(id, "two", 300, 200));   // stale: heartbeat 101 < 200
  EXPECT_FALSE(*store.ClaimSession(id, "one", 300, 300));  // a beat at the limit is live
  EXPECT_FALSE(*store.ClaimSession(id, "one", 301, 250));
  ASSERT_TRUE(store.Heartbeat("two", 500));  // keeps two's row live
  EXPECT_FALSE(*store.ClaimSession(id, "one", 501, 450));
  ASSERT_TRUE(store.ReleaseServerSessions("two"));
  EXPECT_TRUE(*store.ClaimSession(id, "one", 302, 250));
}

// The web host hands out only servers that still beat, the least loaded first; a server that
// stops cleanly takes its row with it.
TEST_P(StoreTest, LiveServersAreTheOnesStillBeatingLeastLoadedFirst) {
  Store& store = Fresh();
  ASSERT_TRUE(store.AnnounceServer({"one", "127.0.0.1:7001", 40, 100}));
  ASSERT_TRUE(store.AnnounceServer({"two", "127.0.0.1:7002", 10, 100}));
  ASSERT_TRUE(store.AnnounceServer({"three", "127.0.0.1:7003", 0, 20}));  // silent since 20
  ASSERT_TRUE(store.AnnounceServer({"one", "127.0.0.1:7001", 5, 130}));   // its next beat
  const std::vector<ServerRow> live = *store.LiveServers(50);
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0], (ServerRow{"one", "127.0.0.1:7001", 5, 130}));
  EXPECT_EQ(live[1].serverId, "two");
  ASSERT_TRUE(store.ReleaseServerSessions("one"));
  ASSERT_EQ(store.LiveServers(50)->size(), 1u);
  EXPECT_EQ(store.LiveServers(0)->size(), 2u);
}

// The result of a hand an account was away for is told once: taken, it is gone; a later one
// replaces an earlier one not yet told.
TEST_P(StoreTest, AnAwayHandIsKeptUntilTakenOnce) {
  Store& first = Fresh();
  const AccountId id = first.CreateAccount(NewAccount("a"))->id;
  EXPECT_EQ(*first.TakeAwayHand(id), std::nullopt);
  ASSERT_TRUE(first.PutAwayHand(id, {2, -30, false}));
  ASSERT_TRUE(first.PutAwayHand(id, {1, 80, true}));
  Store& store = Reopen();
  EXPECT_EQ(*store.TakeAwayHand(id), (AwayHand{1, 80, true}));
  EXPECT_EQ(*store.TakeAwayHand(id), std::nullopt);
}

TEST_P(StoreTest, TournamentEntriesRankByCoinsAndPayTheirAwardOnce) {
  Store& store = Fresh();
  const AccountId a = store.CreateAccount(NewAccount("a"))->id;
  const AccountId b = store.CreateAccount(NewAccount("b"))->id;
  EXPECT_TRUE(*store.JoinPeriod(3, a, "A"));
  EXPECT_FALSE(*store.JoinPeriod(3, a, "A"));
  EXPECT_TRUE(*store.JoinPeriod(3, b, "B"));
  ASSERT_TRUE(store.AddPeriodWinnings(3, b, 40));
  ASSERT_TRUE(store.AddPeriodWinnings(3, a, 10));
  ASSERT_TRUE(store.AddPeriodWinnings(4, a, 99));  // not entered in 4: nothing
  const auto rows = *store.Ranking(3);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].nickname, "B");
  EXPECT_EQ(rows[0].coinsWon, 40);
  EXPECT_TRUE(store.Ranking(4)->empty());
  EXPECT_TRUE(*store.ClaimPeriodAward(3, b, 700));
  EXPECT_FALSE(*store.ClaimPeriodAward(3, b, 700));
  EXPECT_FALSE(*store.ClaimPeriodAward(3, 999, 700));
  EXPECT_EQ((*store.FindAccountById(b))->wallet.redGems, 700);
  EXPECT_TRUE(store.Ranking(3)->front().claimed);
}

TEST_P(StoreTest, AHandSettlesBothSeatsAtOnceAndTheWinnerGetsOnlyWhatWasPaid) {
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
  Store& store = Fresh();
  std::int64_t settledHands = 0;
  for (const Case& c : cases) {
    const std::string suffix = std::to_string(settledHands);
    const int w = c.winner < 0 ? 0 : c.winner;
    Account loserAccount =
        NewAccount("loser" + suffix, c.gold ? 0 : std::max<std::int64_t>(c.loserHolds, 0));
    loserAccount.wallet.gold = c.gold ? c.loserHolds : 0;
    const AccountId winner =
        c.winnerIsBot ? 0 : store.CreateAccount(NewAccount("winner" + suffix))->id;
    const AccountId loser = c.loserHolds < 0 ? 0 : store.CreateAccount(loserAccount)->id;
    HandResult hand;
    hand.seats[static_cast<std::size_t>(w)] = winner;
    hand.seats[static_cast<std::size_t>(1 - w)] = loser;
    hand.winner = c.winner;
    hand.amount = c.amount;
    hand.gold = c.gold;
    auto settled = store.SettleHand(hand);
    ASSERT_TRUE(settled) << c.what << ": " << settled.error();
    EXPECT_EQ(settled->paid, c.paid) << c.what;
    auto coins = [&c](const Wallet& wallet) { return c.gold ? wallet.gold : wallet.silver; };
    if (winner != 0) {
      const std::int64_t start = c.gold ? 0 : 1000;
      EXPECT_EQ(coins((*store.FindAccountById(winner))->wallet), start + c.paid) << c.what;
      ASSERT_TRUE(settled->wallets[static_cast<std::size_t>(w)]) << c.what;
    }
    if (loser != 0) {
      EXPECT_EQ(coins((*store.FindAccountById(loser))->wallet), c.loserHolds - c.paid) << c.what;
    }
    EXPECT_EQ(*store.AuditLedger(), std::vector<std::string>()) << c.what;
    EXPECT_EQ(*store.SettledHands(), ++settledHands) << c.what;
  }
}

// A ledger spoiled by hand, as a writer that forgot a row or paid one side would leave it.
TEST_P(StoreTest, TheAuditNamesEveryWalletAndHandThatDoesNotAddUp) {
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
      {"UPDATE hands SET paid = 40, amount = 40 WHERE id = 1",
       "hand 1: account 2 moved 30, the hand says 40"},
      {"UPDATE hands SET amount = 50 WHERE id = 1",
       "hand 1: the loser held 1000 and paid 30 of 50"},
      {"UPDATE audit SET gold = 1 WHERE hand_id = 1 AND account_id = 1",
       "hand 1: a row of account 1 that the hand does not explain"},
      {"INSERT INTO audit (account_id, what, silver, hand_id) VALUES (2, 'hand', 0, 9)",
       "audit row 5: names hand 9, which was never settled"},
      {"DELETE FROM audit WHERE account_id = 2 AND what = 'created'",
       "account 2: no single opening grant"},
  };
  for (const Case& c : cases) {
    {
      Store& store = Fresh();
      const AccountId loser = store.CreateAccount(NewAccount("a"))->id;
      const AccountId winner = store.CreateAccount(NewAccount("b"))->id;
      HandResult hand;
      hand.seats = {loser, winner};
      hand.winner = 1;
      hand.amount = 30;
      ASSERT_TRUE(store.SettleHand(hand));
      ASSERT_EQ(*store.AuditLedger(), std::vector<std::string>());
    }
    Spoil(c.sql);
    const auto faults = *Reopen().AuditLedger();
    EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end())
        << c.sql << "\n"
        << (faults.empty() ? "(no fault)" : faults.front());
  }
}

// The seat queue: an account waits at most once across the servers, a server takes only its
// own pairs (longest waits first, same stake and kind), and a silent server's rows are dropped.
TEST_P(StoreTest, TheSeatQueueHoldsAnAccountOnceAndPairsEachServersOwnRows) {
  Store& store = Fresh();
  auto wait = [](AccountId a, const char* server, std::int32_t stake, std::int64_t since,
                 bool bigSlam = false) {
    return SeatWait{a, server, stake, bigSlam, since};
  };
  EXPECT_TRUE(*store.QueueSeat(wait(1, "one", 2, 10), 100, 0));
  EXPECT_FALSE(*store.QueueSeat(wait(1, "one", 3, 11), 100, 0));  // waits already
  EXPECT_FALSE(*store.QueueSeat(wait(1, "two", 2, 12), 100, 0));  // here, or elsewhere
  EXPECT_TRUE(*store.QueueSeat(wait(2, "two", 2, 13), 100, 0));
  EXPECT_TRUE(*store.QueueSeat(wait(3, "one", 2, 14, true), 100, 0));  // big slam: apart
  EXPECT_TRUE(*store.QueueSeat(wait(4, "one", 1, 15), 100, 0));        // another stake
  EXPECT_EQ(*store.TakeSeatPair("one", 2, false), std::nullopt);       // 2 waits on "two"
  EXPECT_TRUE(*store.QueueSeat(wait(6, "one", 2, 17), 100, 0));
  EXPECT_TRUE(*store.QueueSeat(wait(5, "one", 2, 16), 100, 0));
  const auto pair = *store.TakeSeatPair("one", 2, false);
  ASSERT_TRUE(pair);
  EXPECT_EQ((*pair)[0], wait(1, "one", 2, 10));  // the longest waits
  EXPECT_EQ((*pair)[1], wait(5, "one", 2, 16));
  EXPECT_EQ(*store.TakeSeatPair("one", 2, false), std::nullopt);  // 6 alone now
  ASSERT_TRUE(store.LeaveSeatQueue(6, "two"));                    // not its server: stays
  EXPECT_FALSE(*store.QueueSeat(wait(6, "one", 2, 18), 100, 0));
  ASSERT_TRUE(store.LeaveSeatQueue(6, "one"));
  EXPECT_TRUE(*store.QueueSeat(wait(6, "one", 2, 18), 100, 0));
  // "two" beats no more; "one" does. Its rows go, and its account may wait on "one".
  ASSERT_TRUE(store.Heartbeat("one", 200));
  EXPECT_TRUE(*store.QueueSeat(wait(2, "one", 2, 19), 200, 150));
  const auto next = *store.TakeSeatPair("one", 2, false);
  ASSERT_TRUE(next);
  EXPECT_EQ((*next)[0].account, 6);
  EXPECT_EQ((*next)[1].account, 2);
  // A server that stops cleanly takes its rows with it.
  ASSERT_TRUE(store.ReleaseServerSessions("one"));
  EXPECT_TRUE(*store.QueueSeat(wait(3, "two", 2, 20), 200, 150));
}

// Two servers (two stores on the same data), four threads each, on one wallet: every change
// lands exactly once with its audit row, and no balance goes below zero.
TEST_P(StoreTest, TwoServersRacingOneWalletApplyEveryChangeOnceAndNeverGoNegative) {
  Store& one = Fresh();
  const AccountId id = one.CreateAccount(NewAccount("a", 50))->id;
  Store& two = Second();
  constexpr int kThreads = 8;
  std::atomic<int> refused{0};
  std::atomic<int> failed{0};
  std::mutex mutex;
  std::string firstError;
  auto race = [&](std::int64_t delta, int perThread) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        Store& store = t % 2 == 0 ? one : two;
        WalletChange change;
        change.silver = delta;
        change.reason = "race";
        for (int i = 0; i < perThread; ++i) {
          auto done = store.ChangeWallet(id, change);
          if (done) {
            EXPECT_GE(done->silver, 0);
          } else if (done.error().message() == Store::kInsufficient) {
            ++refused;
          } else {
            ++failed;
            std::lock_guard lock(mutex);
            if (firstError.empty()) firstError = done.error().message();
          }
        }
      });
    }
    for (auto& t : threads) t.join();
  };
  race(+1, 25);  // 50 + 200
  EXPECT_EQ(failed.load(), 0) << firstError;
  EXPECT_EQ(refused.load(), 0);
  EXPECT_EQ((*one.FindAccountById(id))->wallet.silver, 250);
  race(-1, 40);  // 320 tries at 250 coins
  EXPECT_EQ(failed.load(), 0) << firstError;
  EXPECT_EQ(refused.load(), 70);
  EXPECT_EQ((*two.FindAccountById(id))->wallet.silver, 0);
  EXPECT_EQ(one.AuditOf(id)->size(), 1u + 200u + 250u);
  EXPECT_EQ(*one.AuditLedger(), std::vector<std::string>());
}

// Two servers' workers taking pairs at once: every queued row is taken exactly once.
TEST_P(StoreTest, WorkersTakingPairsAtOnceNeverTakeARowTwice) {
  Store& one = Fresh();
  Store& two = Second();
  constexpr int kRows = 40;
  for (AccountId a = 1; a <= kRows; ++a) {
    ASSERT_TRUE(*one.QueueSeat({a, "one", 1, false, a}, 100, 0));
  }
  ASSERT_TRUE(*one.QueueSeat({kRows + 1, "other", 1, false, 0}, 100, 0));
  ASSERT_TRUE(*one.QueueSeat({kRows + 2, "other", 1, false, 0}, 100, 0));
  std::mutex mutex;
  std::map<AccountId, int> taken;
  std::atomic<int> pairs{0};
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      Store& store = t % 2 == 0 ? one : two;
      for (int tries = 0; pairs.load() < kRows / 2 && tries < 10000; ++tries) {
        auto pair = store.TakeSeatPair("one", 1, false);
        if (!pair) {
          ++failed;
          continue;
        }
        if (!*pair) continue;
        ++pairs;
        std::lock_guard lock(mutex);
        for (const SeatWait& w : **pair) ++taken[w.account];
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(pairs.load(), kRows / 2);
  ASSERT_EQ(taken.size(), static_cast<std::size_t>(kRows));
  for (const auto& [account, times] : taken) EXPECT_EQ(times, 1) << account;
  EXPECT_EQ(*one.TakeSeatPair("one", 1, false), std::nullopt);
  EXPECT_TRUE(*one.TakeSeatPair("other", 1, false));  // another server's rows stay its own
}

TEST_P(StoreTest, AWriterKilledMidChangeLeavesTheOldOrTheNewWalletNeverNeither) {
  AccountId id = Fresh().CreateAccount(NewAccount("a"))->id;
  Close();
  for (long round = 1; round <= 3; ++round) {
    test::KillWriterMidWrite(Target(), id, 40 * round);
    Store& store = Reopen();
    const std::int64_t silver = (*store.FindAccountById(id))->wallet.silver;
    const auto audit = *store.AuditOf(id);
    // Every committed change is there with its audit row, and no half of one.
    EXPECT_EQ(silver, 1000 + static_cast<std::int64_t>(audit.size()) - 1) << round;
    EXPECT_GE(silver, 1000 + 40 * round) << round;
    EXPECT_EQ(*store.AuditLedger(), std::vector<std::string>()) << round;
    Close();
  }
}

std::string StoreName(const ::testing::TestParamInfo<const char*>& store) { return store.param; }

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgres"), StoreName);

}  // namespace
}  // namespace mj::server

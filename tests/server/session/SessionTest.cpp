/*
 * Exercises three parts of the server's session code: the pool that runs jobs on other threads,
 * the log of refused operations, and the table that finds an operation's handler. The pool tests
 * use real threads, so they wait on conditions and not on sleeps. The log tests pass the time in
 * as a plain number, which lets a minute go by at once. The table test runs a list of arrivals
 * through one filled table and checks the handler called, the refusal and its text.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "server/session/OperationTable.h"
#include "server/session/RefusalLog.h"
#include "server/session/WorkerPool.h"

namespace mj::server {
namespace {

TEST(WorkerPool, CompletionsRunOnTheDrainingThreadInTheOrderJobsFinished) {
  // With a single worker the jobs finish in the order submitted, which is what lets the test
  // expect exactly 0, 1, 2.
  WorkerPool pool(1);
  std::vector<int> order;
  const auto self = std::this_thread::get_id();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(pool.Submit([&order, self, i]() -> WorkerPool::Completion {
      EXPECT_NE(std::this_thread::get_id(), self);
      // The job only builds this completion on the worker. Since order is touched by the draining
      // thread alone, it needs no lock.
      return [&order, self, i] {
        EXPECT_EQ(std::this_thread::get_id(), self);
        order.push_back(i);
      };
    }));
  }
  // One wait may end with fewer than three completions ready, so the loop goes on until all have
  // been drained.
  while (order.size() < 3) {
    pool.WaitForCompletion(1000);
    pool.DrainCompletions();
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(WorkerPool, ShutdownFinishesEveryAcceptedJobAndRefusesNewOnes) {
  WorkerPool pool(2);
  std::mutex mutex;
  std::condition_variable cv;
  bool release = false;
  std::atomic<int> done{0};
  for (int i = 0; i < 6; ++i) {
    pool.Submit([&]() -> WorkerPool::Completion {
      std::unique_lock lock(mutex);
      // Holds the jobs back until release is set. With two workers and six jobs, at least four are
      // unfinished and not yet started while the gate is shut. The predicate also covers a job
      // that starts after the notify.
      cv.wait(lock, [&] { return release; });
      ++done;
      return nullptr;
    });
  }
  // Shutdown runs on its own thread because it has to wait for the held jobs, and this thread must
  // stay free to release them.
  std::thread stopper([&] { pool.Shutdown(); });
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  cv.notify_all();
  stopper.join();
  EXPECT_EQ(done.load(), 6);
  EXPECT_FALSE(pool.Submit([]() -> WorkerPool::Completion { return nullptr; }));
}

TEST(RefusalLog, LogsEachKindOncePerSessionWithinTheRate) {
  std::vector<std::string> lines;
  RefusalLog log([&](const std::string& line) { lines.push_back(line); }, 2);
  log.Refused(1, 7, 1, "console operation from a player", 0);
  log.Refused(1, 7, 1, "console operation from a player", 1);
  log.Refused(2, 7, 1, "console operation from a player", 2);  // another session
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "session 1: operation 7/1 refused: console operation from a player");
  // Session 1 has logged one line so far, at time 0, so this is its second. Session 2's line does
  // not use up its rate.
  log.Refused(1, 4, 2, "a", 3);
  log.Refused(1, 4, 2, "b", 4);  // over the rate of 2 a minute
  EXPECT_EQ(lines.size(), 3u);
  log.Refused(1, 4, 2, "c", 60000);  // a new minute
  EXPECT_EQ(lines.size(), 4u);
  // Counts refusals, not lines: session 1 was refused at 0, 1, 3, 4 and 60000, though only three
  // of these were logged.
  EXPECT_EQ(log.Count(1), 5u);
  log.Forget(1);
  EXPECT_EQ(log.Count(1), 0u);
}

}  // namespace
}  // namespace mj::server

namespace mj::server {
namespace {

// One table for every operation: a row's places decide, an any-sub row takes the sub-codes
// without their own, and the checks come in their order (row, place, busy, sealed), each
// refusal named for the log.
TEST(OperationTable, FindsByCodeAndSubCodeAndChecksPlaceBusyAndSealedInOneSpot) {
  struct Call {
    const char* called = nullptr;
  };
  using Table = OperationTable<Call>;
  Table table;
  auto row = [](std::uint8_t code, int sub, Table::Places places, const char* what,
                const char* name, bool sealed = false, bool exclusive = false) {
    return Table::Row{code,      sub,
                      places,    sealed,
                      exclusive, StorePurpose::kWallet,
                      what,      [name](Call& c) { c.called = name; }};
  };
  table.Add(row(4, 2, Table::Place(2), "seat request", "seat"));
  table.Add(row(5, Table::kAnySub, Table::Place(4) | Table::Place(3), "table message", "table"));
  // Added after the any-sub row for code 5, yet it must still win for 5/9. At place 4 the arrival
  // is refused, with no fall back to the any-sub row that would allow it.
  table.Add(row(5, 9, Table::Place(1), "special", "special"));
  table.Add(row(2, Table::kAnySub, Table::Place(0), "login", "login", true, true));
  const auto names = [](int place) { return place == 1 ? "in the lobby" : "elsewhere"; };
  using R = OperationRefusal;
  struct Case {
    std::uint8_t code;
    std::optional<std::uint8_t> sub;
    int place;
    bool busy, sealed;
    const char* called;  // or null
    R refused;
    const char* why;
  } cases[] = {
      {4, 2, 2, false, false, "seat", R::kNone, ""},
      {4, 2, 1, false, false, nullptr, R::kWrongPlace, "seat request while in the lobby"},
      {4, 3, 2, false, false, nullptr, R::kUnknown, "unknown sub-code"},
      {9, 1, 2, false, false, nullptr, R::kUnknown, "unknown operation"},
      {4, std::nullopt, 2, false, false, nullptr, R::kNoSubCode, "key 0 is not a byte sub-code"},
      {5, 17, 4, false, false, "table", R::kNone, ""},
      {5, 17, 3, false, false, "table", R::kNone, ""},
      {5, 17, 1, false, false, nullptr, R::kWrongPlace, "table message while in the lobby"},
      {5, 9, 1, false, false, "special", R::kNone, ""},  // its own row, not the any-sub one
      {5, 9, 4, false, false, nullptr, R::kWrongPlace, "special while elsewhere"},
      {5, 9, 1, true, false, "special", R::kNone, ""},  // not exclusive: busy does not matter
      {2, 1, 0, false, true, "login", R::kNone, ""},
      {2, 1, 0, false, false, nullptr, R::kNotSealed, "login sent without SendE"},
      {2, 1, 0, true, false, nullptr, R::kBusy, "login while elsewhere"},  // busy before sealed
      {2, 1, 1, true, false, nullptr, R::kWrongPlace, "login while in the lobby"},
  };
  for (const Case& c : cases) {
    const Table::Arrival arrival{c.code, c.sub, c.place, c.busy, c.sealed};
    const auto found = table.Find(arrival);
    // A new Call for each case, so a name left by an earlier handler cannot pass for this one's.
    Call call;
    if (found.refused == R::kNone) found.row->handler(call);
    const std::string at = std::to_string(c.code) + "/" +
                           (c.sub ? std::to_string(*c.sub) : std::string("-")) + " at " +
                           std::to_string(c.place);
    // Compared as strings, since comparing the pointers would compare addresses. Null becomes
    // empty first, as a std::string must not be built from null.
    EXPECT_EQ(std::string(call.called ? call.called : ""), std::string(c.called ? c.called : ""))
        << at;
    EXPECT_EQ(found.refused, c.refused) << at;
    EXPECT_EQ(table.Why(arrival, found, names), c.why) << at;
    if (found.refused == R::kNone) {
      EXPECT_EQ(found.row->purpose, StorePurpose::kWallet) << at;
    }
  }
}

}  // namespace
}  // namespace mj::server

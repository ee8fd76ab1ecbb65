// The per-account store lines: one job at a time per line in arrival order, the account's line
// outliving its session, completions on the draining thread, and work run in place once the
// pool stops.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "families/StoreLines.h"
#include "server/metrics/MetricsText.h"

namespace mj::test {
namespace {

using server::StoreLines;
using server::StorePurpose;
using Player = server::SessionRegistry::Player;

// A job that holds its line until opened.
class Gate {
 public:
  void Pass() {
    entered_ = true;
    std::unique_lock lock(mutex_);
    open_.wait(lock, [this] { return opened_; });
  }
  void Open() {
    {
      std::lock_guard lock(mutex_);
      opened_ = true;
    }
    open_.notify_all();
  }
  void AwaitEntered() const {
    while (!entered_) std::this_thread::yield();
  }

 private:
  std::atomic<bool> entered_{false};
  std::mutex mutex_;
  std::condition_variable open_;
  bool opened_ = false;
};

class StoreLinesTest : public ::testing::Test {
 protected:
  ~StoreLinesTest() override {
    Drain();
    pool.Shutdown();
  }
  SessionId SignedIn(server::AccountId account) {
    const SessionId s = next++;
    sessions.Add(s, "10.0.0.1");
    if (account != 0) sessions.LoggedIn(s, account, "name " + std::to_string(account));
    return s;
  }
  // Session work that records its turn on the pool and in its completion.
  StoreLines::SessionJob Recording(int n, Gate* gate = nullptr) {
    return [this, n, gate] {
      if (gate != nullptr) gate->Pass();
      ran.push_back(n);  // one job of a line at a time: no lock needed within it
      poolThread = std::this_thread::get_id() != self;
      return [this, n](Player&) {
        applied.push_back(n);
        onSelf = onSelf && std::this_thread::get_id() == self;
      };
    };
  }
  void Drain() {
    for (;;) {
      const bool completed = pool.DrainCompletions() != 0;
      if (pool.Pending() != 0) {
        pool.WaitForCompletion(50);
        continue;
      }
      if (pool.DrainCompletions() != 0 || completed) continue;
      // Nothing running and nothing to complete: a line still holding work would wait forever.
      if (!lines.Idle()) ADD_FAILURE() << "store work stuck in its line";
      return;
    }
  }

  double Count(const std::string& key) {
    auto s = ParseMetrics(metrics.Render());
    return s ? Sample(*s, key) : -1;
  }

  server::WorkerPool pool{4};
  server::SessionRegistry sessions;
  server::ServerMetrics metrics;
  StoreLines lines{pool, sessions, metrics};
  SessionId next = 1;
  const std::thread::id self = std::this_thread::get_id();
  std::vector<int> ran, applied;
  std::atomic<bool> poolThread{false};
  bool onSelf = true;
};

// One job at a time per line, in arrival order; other lines run beside it. A session's line is
// its account's once signed in, so the account's next session queues behind the last one's
// work, even after that session dropped (its completion is then not run: nobody to apply it to).
TEST_F(StoreLinesTest, OneJobAtATimePerAccountInArrivalOrderOutlivingTheSession) {
  Gate gate;
  const SessionId first = SignedIn(7);
  lines.ForSession(first, StorePurpose::kWallet, std::nullopt, Recording(1, &gate));
  gate.AwaitEntered();
  lines.ForSession(first, StorePurpose::kWallet, std::nullopt, Recording(2));
  EXPECT_EQ(pool.Pending(), 1u) << "the second job waits for the first";
  // Another account's line and a session not signed in yet run at once.
  int others = 0;
  lines.ForAccount(8, [&others] { return [&others] { ++others; }; });
  const SessionId anonymous = SignedIn(0);
  lines.ForSession(anonymous, StorePurpose::kLogin, std::nullopt,
                   [&others] { return [&others](Player&) { ++others; }; });
  while (others < 2) {
    pool.WaitForCompletion(10);
    pool.DrainCompletions();
  }

  sessions.Remove(first);  // dropped with its work queued
  const SessionId again = SignedIn(7);
  lines.ForSession(again, StorePurpose::kWallet, std::nullopt, Recording(3));
  lines.ForAccount(7, [this] {
    ran.push_back(4);
    return [this] { applied.push_back(4); };
  });
  EXPECT_EQ(pool.Pending(), 1u) << "the account's next session waits behind the first's work";
  EXPECT_EQ(ran, (std::vector<int>{}));
  gate.Open();
  Drain();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(applied, (std::vector<int>{3, 4})) << "the dropped session's completions are not run";
  EXPECT_TRUE(poolThread);
  EXPECT_TRUE(onSelf) << "completions run on the draining thread";
  EXPECT_TRUE(lines.Idle());
}

// The store time is booked for the purpose given, and the operation's time is observed when its
// completion has run, whether or not the session was still there.
TEST_F(StoreLinesTest, TheJobIsTimedForItsPurposeAndTheOperationAtItsCompletion) {
  const SessionId s = SignedIn(5);
  const auto timing = server::ServerMetrics::Arrived(3);
  lines.ForSession(s, StorePurpose::kTournament, timing, Recording(1));
  const std::string operation = R"(mjserver_operation_seconds_count{family="3"})";
  EXPECT_EQ(Count(operation), 0);
  Drain();
  EXPECT_EQ(Count(operation), 1);
  EXPECT_EQ(Count(R"(mjserver_store_seconds_count{purpose="tournament"})"), 1);
  EXPECT_EQ(Count(R"(mjserver_store_seconds_count{purpose="other"})"), 0);

  sessions.Remove(s);
  lines.ForSession(s, StorePurpose::kTournament, timing, Recording(2));  // gone: nothing queued
  EXPECT_TRUE(lines.Idle());
  const SessionId t = SignedIn(6);
  lines.ForSession(t, StorePurpose::kTournament, timing, Recording(3));
  sessions.Remove(t);
  Drain();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_EQ(applied, (std::vector<int>{1}));
  EXPECT_EQ(Count(operation), 2);
}

// Once the pool takes no work (stopping), a job and its completion run in place, in order.
TEST_F(StoreLinesTest, WorkRunsInPlaceWhileThePoolIsStopping) {
  pool.Shutdown();
  const SessionId s = SignedIn(9);
  lines.ForSession(s, StorePurpose::kWallet, std::nullopt, Recording(1));
  lines.ForAccount(9, [this] {
    ran.push_back(2);
    return [this] { applied.push_back(2); };
  });
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(applied, (std::vector<int>{1, 2}));
  EXPECT_FALSE(poolThread);
  EXPECT_TRUE(lines.Idle());
}

}  // namespace
}  // namespace mj::test

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "server/session/OperationTable.h"
#include "server/session/RefusalLog.h"
#include "server/session/WorkerPool.h"

namespace mj::server {
namespace {

TEST(WorkerPool, CompletionsRunOnTheDrainingThreadInTheOrderJobsFinished) {
  WorkerPool pool(1);
  std::vector<int> order;
  const auto self = std::this_thread::get_id();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(pool.Submit([&order, self, i]() -> WorkerPool::Completion {
      EXPECT_NE(std::this_thread::get_id(), self);
      return [&order, self, i] {
        EXPECT_EQ(std::this_thread::get_id(), self);
        order.push_back(i);
      };
    }));
  }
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
      cv.wait(lock, [&] { return release; });
      ++done;
      return nullptr;
    });
  }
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
  log.Refused(1, 4, 2, "a", 3);
  log.Refused(1, 4, 2, "b", 4);  // over the rate of 2 a minute
  EXPECT_EQ(lines.size(), 3u);
  log.Refused(1, 4, 2, "c", 60000);  // a new minute
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_EQ(log.Count(1), 5u);
  log.Forget(1);
  EXPECT_EQ(log.Count(1), 0u);
}

}  // namespace
}  // namespace mj::server

namespace mj::server {
namespace {

// One table for every operation: an entry's places decide, an any-sub entry takes the
// sub-codes without their own, and the refusals name what was wrong.
TEST(OperationTable, FindsByCodeAndSubCodeAndChecksThePlaceInOneSpot) {
  OperationTable table;
  std::vector<std::string> called;
  auto handler = [&called](const char* name) {
    return [&called, name](SessionId, const ParameterTable&, bool) { called.push_back(name); };
  };
  table.Add(4, 2, OperationTable::Place(2), "seat request", handler("seat"));
  table.Add(5, OperationTable::kAnySub, OperationTable::Place(4) | OperationTable::Place(3),
            "table message", handler("table"));
  table.Add(5, 9, OperationTable::Place(1), "special", handler("special"));
  const auto names = [](int place) { return place == 1 ? "in the lobby" : "elsewhere"; };
  struct Case {
    std::uint8_t code, sub;
    int place;
    const char* called;  // or null
    const char* why;
  } cases[] = {
      {4, 2, 2, "seat", ""},
      {4, 2, 1, nullptr, "seat request while in the lobby"},
      {4, 3, 2, nullptr, "unknown sub-code"},
      {9, 1, 2, nullptr, "unknown operation"},
      {5, 17, 4, "table", ""},
      {5, 17, 3, "table", ""},
      {5, 17, 1, nullptr, "table message while in the lobby"},
      {5, 9, 1, "special", ""},  // its own entry, not the any-sub one
      {5, 9, 4, nullptr, "special while elsewhere"},
  };
  for (const Case& c : cases) {
    called.clear();
    const auto found = table.Find(c.code, c.sub, c.place, names);
    if (found.handler != nullptr) (*found.handler)(1, {}, false);
    EXPECT_EQ(called.empty() ? "" : called.front(), std::string(c.called ? c.called : ""))
        << int(c.code) << "/" << int(c.sub) << " at " << c.place;
    EXPECT_EQ(found.why, c.why) << int(c.code) << "/" << int(c.sub) << " at " << c.place;
  }
}

}  // namespace
}  // namespace mj::server

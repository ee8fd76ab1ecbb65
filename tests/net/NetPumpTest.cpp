/*
 * Drives NetPump through pause, resume, abort and destruction, and checks how many threads it runs
 * and how many passes they make. A pause starts a thread that repeats one pass at an interval, and
 * a resume lets the running threads end. Passes counts by thread under a mutex, since the pump
 * threads write it while the test thread reads it. The last test swaps the counter for a real
 * client and checks which thread dispatches an event.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "LoopbackServer.h"
#include "net/NetPump.h"
#include "net/NetService.h"
#include "protocol/ServerCode.h"

namespace mj {
namespace {

using namespace std::chrono_literals;

// Counts pump passes per thread and lets the test wait for a number of them.
class Passes {
 public:
  void Count() {
    std::lock_guard lock(mutex_);
    ++byThread_[std::this_thread::get_id()];
    ++total_;
    changed_.notify_all();
  }
  bool WaitForTotal(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 5s, [&] { return total_ >= n; });
  }
  int Threads() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(byThread_.size());
  }
  int Total() {
    std::lock_guard lock(mutex_);
    return total_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::thread::id, int> byThread_;
  int total_ = 0;
};

// Polls on the calling thread and takes no lock, so done must do its own locking. After 5 s it
// returns false, which turns a hang into a failed expectation.
bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(NetPumpTest, TwoPausesEachStartAThreadThatEndsAfterResume) {
  Passes passes;
  // Declared after passes, so the pump is destroyed first and its threads have ended before the
  // counter they write to goes away.
  NetPump pump([&] { passes.Count(); }, {.interval = 1ms});
  pump.OnPause();
  const auto first = pump.NetThreadId();
  pump.OnPause();
  EXPECT_NE(pump.NetThreadId(), first);
  // Both threads pass, however long a busy machine keeps one of them waiting.
  EXPECT_TRUE(WaitFor([&] { return passes.Threads() == 2; }));
  pump.OnResume();
  EXPECT_TRUE(WaitFor([&] { return pump.RunningThreads() == 0; }));
}

TEST(NetPumpTest, SleepFirstLoopMakesOnePassEvenIfResumedAtOnce) {
  Passes passes;
  NetPump pump([&] { passes.Count(); }, {.interval = 1ms});
  pump.OnPause();
  pump.OnResume();
  ASSERT_TRUE(WaitFor([&] { return pump.RunningThreads() == 0; }));
  // This order sleeps first and looks at the flag only after the pass, so a resume during the
  // first sleep still leaves exactly one pass.
  EXPECT_EQ(passes.Total(), 1);
}

TEST(NetPumpTest, FlagFirstLoopTestsBeforeItsFirstPass) {
  Passes passes;
  NetPump pump([&] { passes.Count(); },
               {.interval = 1ms, .order = NetPump::Order::kServiceThenSleep});
  pump.m_ProcessStop = false;
  pump.OnPause();  // sets the flag before the thread starts
  ASSERT_TRUE(passes.WaitForTotal(3));
  pump.Abort();
  const int total = passes.Total();
  // Checked without polling: Abort returns with its threads ended, whereas after OnResume the
  // tests have to wait for that.
  EXPECT_EQ(pump.RunningThreads(), 0);
  EXPECT_EQ(passes.Total(), total);  // aborted: no pass after
}

TEST(NetPumpTest, LoopLockRunsPumpsOfTwoPausesOneAfterTheOther) {
  std::mutex netLocker;
  std::atomic<int> inside{0};
  std::atomic<int> overlap{0};
  Passes passes;
  NetPump pump(
      [&] {
        if (++inside > 1) ++overlap;
        passes.Count();
        --inside;
      },
      {.interval = 1ms, .loopLock = &netLocker});
  pump.OnPause();
  pump.OnPause();
  ASSERT_TRUE(passes.WaitForTotal(5));
  EXPECT_EQ(passes.Threads(), 1);  // the second waits for the first to end
  // The first thread holds the lock for its whole loop, not for one pass. Resuming ends it; the
  // second then gets the lock and still makes its one sleep-first pass, which takes Threads from 1
  // to 2.
  pump.OnResume();
  ASSERT_TRUE(WaitFor([&] { return pump.RunningThreads() == 0; }));
  EXPECT_EQ(passes.Threads(), 2);
  EXPECT_EQ(overlap, 0);
}

TEST(NetPumpTest, DestroyingThePumpEndsItsThreadsWithoutWaitingAnInterval) {
  Passes passes;
  {
    NetPump pump([&] { passes.Count(); }, {.interval = 1h});
    pump.OnPause();
  }
  // The thread was still in its first sleep of an hour. Destruction cuts that sleep short and
  // skips the pass that a resume would have let through.
  EXPECT_EQ(passes.Total(), 0);
}

TEST(NetPumpTest, EventWhilePausedIsHandledOnThePumpThread) {
  test::LoopbackServer server;
  NetService service(server.ClientSettings());
  std::mutex mutex;
  std::vector<std::thread::id> handledOn;
  bool connected = false;
  auto onConnect = std::make_shared<NetService::ConnectEventHandler>([&](bool c) {
    std::lock_guard lock(mutex);
    connected = c;
  });
  auto onEvent =
      std::make_shared<NetService::EventHandler>([&](std::uint8_t, const ParameterTable&) {
        std::lock_guard lock(mutex);
        handledOn.push_back(std::this_thread::get_id());
      });
  service.AddConnectEvent(onConnect);
  service.AddEvent(onEvent);
  ASSERT_TRUE(service.Connect("127.0.0.1", server.Port(), "ZUServer"));
  ASSERT_TRUE(test::PumpUntil(
      server, [&] { service.Service(); }, [&] { return connected && !server.sessions.empty(); }));

  // Built only once connected, because until here the test thread services the client itself.
  NetPump pump(service, {.interval = 2ms});
  pump.OnPause();
  const auto pumpThread = pump.NetThreadId();
  server.host->SendEvent(server.sessions.back(), ServerCode::Ev::kBroadcast,
                         {{0, std::uint8_t{1}}, {1, std::string("公告")}});
  // Only the pump thread services the client now; the test thread serves the server.
  ASSERT_TRUE(test::PumpUntil(server, nullptr, [&] {
    std::lock_guard lock(mutex);
    return !handledOn.empty();
  }));
  pump.OnResume();
  ASSERT_TRUE(WaitFor([&] { return pump.RunningThreads() == 0; }));
  // Not under the mutex: Remove waits for a dispatch, and a dispatch takes the mutex.
  service.RemoveEvent(onEvent);
  service.RemoveConnectEvent(onConnect);
  std::lock_guard lock(mutex);
  EXPECT_EQ(handledOn, std::vector<std::thread::id>{pumpThread});
}

}  // namespace
}  // namespace mj

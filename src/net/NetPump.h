#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mj {

class NetService;

// The pause-time pump of a scene controller: while the app is paused a thread pumps the link
// so that the scene's handlers keep running. Each pause starts a new thread; a resume lets
// every running thread end after its current pass.
class NetPump {
 public:
  enum class Order {
    kSleepThenService,  // sleep, pump, repeat while running: always at least one pass
    kServiceThenSleep,  // test the flag, pump, sleep (the operator console)
  };

  struct Options {
    std::chrono::milliseconds interval{500};
    Order order = Order::kSleepThenService;
    // Held by a thread for its whole loop, so pumps of two quick pauses run one after the
    // other (the bet table).
    std::mutex* loopLock = nullptr;
  };

  NetPump(NetService& service, Options options);
  NetPump(std::function<void()> pass, Options options);
  // Aborts and joins every thread it started. Not from inside a Service() call of the same
  // service: a pump thread may be waiting for that call to end.
  ~NetPump();
  NetPump(const NetPump&) = delete;
  NetPump& operator=(const NetPump&) = delete;

  // The app was paused: set the keep-running flag and start a new pump thread.
  void OnPause();
  // The app resumed: the threads end after their current pass.
  void OnResume() { m_ProcessStop = false; }
  // Ends every thread without another pass and waits for them (scene disabled or destroyed).
  void Abort();

  // Keep-running flag of the pump threads (true while they should go on).
  std::atomic<bool> m_ProcessStop{false};

  // Threads started and not yet finished.
  int RunningThreads() const;
  // The thread of the last pause (none before the first).
  std::thread::id NetThreadId() const;

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  void Loop();
  // Sleeps one interval; false when aborted meanwhile.
  bool Sleep();
  void ReapFinished();

  std::function<void()> pass_;
  Options options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool abort_ = false;
  std::vector<Worker> workers_;
};

}  // namespace mj

/*
 * Runs a pass repeatedly on a thread started at each pause. A resume clears a flag that the loop
 * tests between passes, while Abort also wakes sleeping threads and joins them. mutex_ guards the
 * worker list and the abort flag, and is not held during a pass.
 */
#include "net/NetPump.h"

#include "net/NetService.h"

namespace mj {

NetPump::NetPump(NetService& service, Options options)
    : NetPump([&service] { service.Service(); }, options) {}

NetPump::NetPump(std::function<void()> pass, Options options)
    : pass_(std::move(pass)), options_(options) {}

NetPump::~NetPump() { Abort(); }

void NetPump::OnPause() {
  m_ProcessStop = true;
  std::lock_guard lock(mutex_);
  abort_ = false;
  ReapFinished();
  auto done = std::make_shared<std::atomic<bool>>(false);
  workers_.push_back(Worker{std::thread([this, done] {
                              Loop();
                              *done = true;
                            }),
                            done});
}

void NetPump::Abort() {
  std::vector<Worker> workers;
  {
    std::lock_guard lock(mutex_);
    abort_ = true;
    m_ProcessStop = false;
    workers.swap(workers_);
  }
  wake_.notify_all();
  // Joined without mutex_, which the threads need in order to see the abort and leave.
  for (Worker& w : workers) w.thread.join();
}

int NetPump::RunningThreads() const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const Worker& w : workers_) n += w.done->load() ? 0 : 1;
  return n;
}

std::thread::id NetPump::NetThreadId() const {
  std::lock_guard lock(mutex_);
  return workers_.empty() ? std::thread::id() : workers_.back().thread.get_id();
}

// The caller holds mutex_. A worker sets done last, so these joins are short.
void NetPump::ReapFinished() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->done->load()) {
      it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

bool NetPump::Sleep() {
  std::unique_lock lock(mutex_);
  // wait_for returns the predicate's value, so a full interval without an abort gives true.
  return !wake_.wait_for(lock, options_.interval, [this] { return abort_; });
}

void NetPump::Loop() {
  std::unique_lock<std::mutex> held;
  if (options_.loopLock != nullptr) held = std::unique_lock(*options_.loopLock);
  {
    // Tested after loopLock is taken, because an abort may come while this thread waits for its
    // turn.
    std::lock_guard lock(mutex_);
    if (abort_) return;
  }
  if (options_.order == Order::kSleepThenService) {
    do {
      if (!Sleep()) return;
      pass_();
    } while (m_ProcessStop);
  } else {
    while (m_ProcessStop) {
      pass_();
      if (!Sleep()) return;
    }
  }
}

}  // namespace mj

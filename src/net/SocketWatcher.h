#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/Result.h"

namespace mj {

// Tells a loop that waits for input that datagrams have arrived on a socket it services,
// without reading them. A thread of its own polls the socket and calls wake the first time it
// is readable after the start or after a Rearm(); then it waits for the next Rearm() alone, so
// data left unread never makes it spin. The thread that reads the socket re-arms it once it
// has taken in what was there.
class SocketWatcher {
 public:
  // Starts watching fd, which must stay open until the watcher is gone. wake runs on the
  // watcher's thread: it must be quick and must not wait for the thread that owns the watcher.
  static Result<std::unique_ptr<SocketWatcher>> Start(int fd, std::function<void()> wake);
  // Stops and joins the thread; a wake under way ends first, none follows. Not from wake.
  ~SocketWatcher();
  SocketWatcher(const SocketWatcher&) = delete;
  SocketWatcher& operator=(const SocketWatcher&) = delete;

  // The socket was read: the next datagram (or one still unread) wakes again. Cheap when
  // already armed, so it may be called after every read.
  void Rearm();

  // For tests: returns once the thread has looked at its descriptors again after this call,
  // so that a wake that is owed has been called.
  void Sync();
  // For tests: how often the thread has returned from a wait.
  std::uint64_t passes() const { return passes_.load(); }

 private:
  SocketWatcher(int fd, int control, std::function<void()> wake);
  void Loop();
  void Signal() const;

  const int fd_;
  const int control_;  // an eventfd: Rearm, Sync and the stop end the thread's wait
  const std::function<void()> wake_;
  std::atomic<bool> armed_{true};
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> passes_{0};
  std::mutex mutex_;
  std::condition_variable synced_;
  std::uint64_t syncAsked_ = 0;
  std::uint64_t syncDone_ = 0;
  std::thread thread_;
};

}  // namespace mj

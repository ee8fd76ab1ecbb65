#include "net/SocketWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace mj {

Result<std::unique_ptr<SocketWatcher>> SocketWatcher::Start(int fd, std::function<void()> wake) {
  if (fd < 0 || !wake) return Error("nothing to watch");
  const int control = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (control < 0) return Error(std::string("no eventfd: ") + std::strerror(errno));
  return std::unique_ptr<SocketWatcher>(new SocketWatcher(fd, control, std::move(wake)));
}

SocketWatcher::SocketWatcher(int fd, int control, std::function<void()> wake)
    : fd_(fd), control_(control), wake_(std::move(wake)) {
  thread_ = std::thread([this] { Loop(); });
}

SocketWatcher::~SocketWatcher() {
  stop_ = true;
  Signal();
  thread_.join();
  ::close(control_);
}

void SocketWatcher::Rearm() {
  if (armed_.load(std::memory_order_relaxed)) return;
  if (!armed_.exchange(true)) Signal();
}

void SocketWatcher::Sync() {
  std::unique_lock lock(mutex_);
  const std::uint64_t asked = ++syncAsked_;
  Signal();
  synced_.wait(lock, [&] { return syncDone_ >= asked; });
}

void SocketWatcher::Signal() const {
  const std::uint64_t one = 1;
  // The counter cannot overflow in practice; a full one still leaves the thread readable.
  [[maybe_unused]] const ssize_t n = ::write(control_, &one, sizeof one);
}

void SocketWatcher::Loop() {
  // However the thread ends, no Sync() waits for it.
  struct Finish {
    SocketWatcher& self;
    ~Finish() {
      {
        std::lock_guard lock(self.mutex_);
        self.syncDone_ = UINT64_MAX;
      }
      self.synced_.notify_all();
    }
  } finish{*this};
  for (;;) {
    // A Sync() asked for a pass that starts after it: one that only looks, if its signal was
    // taken by the pass before.
    std::uint64_t asked = 0;
    int timeoutMs = -1;
    {
      std::lock_guard lock(mutex_);
      asked = syncAsked_;
      if (asked > syncDone_) timeoutMs = 0;
    }
    // Disarmed, the socket is left out: its unread data would end every wait at once.
    const bool armed = armed_.load();
    pollfd fds[2] = {{control_, POLLIN, 0}, {fd_, POLLIN, 0}};
    const int ready = ::poll(fds, armed ? 2 : 1, timeoutMs);
    passes_.fetch_add(1, std::memory_order_relaxed);
    if (stop_.load()) return;
    if (ready < 0 && errno != EINTR) return;  // nothing to wait on: the loop keeps its tick
    if ((fds[0].revents & POLLIN) != 0) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t n = ::read(control_, &count, sizeof count);
    }
    // An error or hang-up counts as readable: the reader finds out what it is.
    if (armed && ready > 0 && fds[1].revents != 0 && armed_.exchange(false)) wake_();
    {
      std::lock_guard lock(mutex_);
      syncDone_ = asked;
    }
    synced_.notify_all();
  }
}

}  // namespace mj

/*
 * Collects effects under a mutex and runs them in batches outside it, so an effect or a wakeup may
 * call back into the dispatcher without deadlocking.
 */
#include "engine/Dispatcher.h"

#include <utility>

namespace mj {

void Dispatcher::Post(std::function<void()> effect) {
  if (!effect) {
    return;
  }
  // Copied under the lock and called after it, since SetWakeup may replace wake_ from another
  // thread meanwhile.
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(effect));
    wake = wake_;
  }
  if (wake) {
    wake();
  }
}

void Dispatcher::SetWakeup(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

void Dispatcher::Wake() const {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    wake = wake_;
  }
  if (wake) {
    wake();
  }
}

std::size_t Dispatcher::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void Dispatcher::RunPending() {
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) {
      return;
    }
    // Leaves queue_ empty for new posts, which therefore cannot disturb the loop over running_.
    running_.swap(queue_);
  }
  for (auto& effect : running_) {
    effect();
  }
  running_.clear();
}

}  // namespace mj

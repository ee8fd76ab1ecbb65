/*
 * Keeps a queue of failure times per key, expiring old ones whenever a key is checked, charged or
 * swept.
 */
#include "server/accounts/FailureLimiter.h"

namespace mj::server {

// Stops at the first live entry, so times must be added in rising order. With a window of 1000, a
// failure at 5000 is dropped at 6000.
void FailureLimiter::Expire(std::deque<std::int64_t>& times, std::int64_t nowMs) const {
  while (!times.empty() && times.front() + windowMs_ <= nowMs) times.pop_front();
}

bool FailureLimiter::Blocked(const std::string& key, std::int64_t nowMs) {
  auto it = failures_.find(key);
  if (it == failures_.end()) return false;
  Expire(it->second, nowMs);
  return it->second.size() >= maxFailures_;
}

void FailureLimiter::Failed(const std::string& key, std::int64_t nowMs) {
  auto& times = failures_[key];
  Expire(times, nowMs);
  times.push_back(nowMs);
  // A blocked key keeps only what it needs to stay blocked.
  while (times.size() > maxFailures_) times.pop_front();
}

void FailureLimiter::Sweep(std::int64_t nowMs) {
  for (auto it = failures_.begin(); it != failures_.end();) {
    Expire(it->second, nowMs);
    it = it->second.empty() ? failures_.erase(it) : std::next(it);
  }
}

}  // namespace mj::server

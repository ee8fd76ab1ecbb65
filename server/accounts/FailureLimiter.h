#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

namespace mj::server {

// Counts failures per key (an address, an account) in a sliding window; a key with the limit
// reached is blocked until its oldest failure leaves the window. Game thread only.
class FailureLimiter {
 public:
  FailureLimiter(std::size_t maxFailures, std::int64_t windowMs)
      : maxFailures_(maxFailures), windowMs_(windowMs) {}

  bool Blocked(const std::string& key, std::int64_t nowMs);
  void Failed(const std::string& key, std::int64_t nowMs);
  void Forget(const std::string& key) { failures_.erase(key); }
  // Drops keys whose failures have all left the window, so memory follows the live attackers.
  void Sweep(std::int64_t nowMs);

 private:
  void Expire(std::deque<std::int64_t>& times, std::int64_t nowMs) const;

  std::size_t maxFailures_;
  std::int64_t windowMs_;
  std::unordered_map<std::string, std::deque<std::int64_t>> failures_;
};

}  // namespace mj::server

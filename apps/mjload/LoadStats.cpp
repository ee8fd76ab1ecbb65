/*
 * Collects the figures of a load run from many threads and turns round trips into percentiles.
 * Samples and error counts are added under one mutex, while the latest first login is kept in an
 * atomic. The readers copy or take the samples under that lock and leave the sorting in Of until
 * it is released, so recording threads wait only for the copy.
 */
#include "LoadStats.h"

#include <algorithm>

namespace mj::load {

bool LoadStats::Fails(const std::string& kind) {
  return kind == kLost || kind == kDuplicate || kind == kProtocol || kind == kWallet;
}

// Keeps the largest value seen without a lock. A failed exchange reloads seen, so the loop ends
// once this value is stored or a larger one is found: if 900 is stored, 700 changes nothing and
// 1200 replaces it.
void LoadStats::FirstLogin(std::int64_t micros) {
  std::int64_t seen = lastFirstLogin_.load();
  while (micros > seen && !lastFirstLogin_.compare_exchange_weak(seen, micros)) {
  }
}

void LoadStats::Latency(std::uint32_t micros, bool signIn, std::uint32_t atMs) {
  std::lock_guard lock(mutex_);
  if (signIn) {
    signIns_.push_back(micros);
    return;
  }
  // Sign-ins returned above, so they never enter the operation figures. all_ and allAt_ grow
  // together under the lock, because Since pairs them by index.
  window_.push_back(micros);
  all_.push_back(micros);
  allAt_.push_back(atMs);
}

void LoadStats::Count(const std::string& kind) {
  std::lock_guard lock(mutex_);
  ++errors_[kind];
}

// Takes its samples by value because it sorts them. No samples give a count of 0 and zero
// latencies.
LoadStats::Percentiles LoadStats::Of(std::vector<std::uint32_t> micros) {
  Percentiles p;
  p.count = micros.size();
  if (micros.empty()) return p;
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double q) {
    // Rounds to the nearest rank. With 100 samples the median is index 50 (49.5 + 0.5) and p99 is
    // index 98 (98.01 + 0.5, cut down). Samples are microseconds, hence the division by 1000 for
    // the result.
    const auto i = static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1) + 0.5);
    return micros[std::min(i, micros.size() - 1)] / 1000.0;
  };
  p.medianMs = at(0.5);
  p.p99Ms = at(0.99);
  p.worstMs = micros.back() / 1000.0;
  return p;
}

LoadStats::Percentiles LoadStats::TakeWindow() {
  std::vector<std::uint32_t> taken;
  {
    std::lock_guard lock(mutex_);
    // The swap leaves an empty window behind, so each sample is reported in one window only.
    taken.swap(window_);
  }
  return Of(std::move(taken));
}

LoadStats::Percentiles LoadStats::All(bool signIn) const {
  std::vector<std::uint32_t> copy;
  {
    std::lock_guard lock(mutex_);
    // A copy is needed: sorting all_ in place would break its pairing with allAt_.
    copy = signIn ? signIns_ : all_;
  }
  return Of(std::move(copy));
}

LoadStats::Percentiles LoadStats::Since(std::uint32_t fromMs) const {
  std::vector<std::uint32_t> picked;
  {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < all_.size(); ++i) {
      if (allAt_[i] >= fromMs) picked.push_back(all_[i]);
    }
  }
  return Of(std::move(picked));
}

std::map<std::string, std::int64_t> LoadStats::Errors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}

// Sums all kinds, including those that do not fail the run, so a nonzero count does not imply
// Failed.
std::int64_t LoadStats::ErrorCount() const {
  std::lock_guard lock(mutex_);
  std::int64_t n = 0;
  for (const auto& [kind, count] : errors_) n += count;
  return n;
}

bool LoadStats::Failed() const {
  std::lock_guard lock(mutex_);
  return std::any_of(errors_.begin(), errors_.end(),
                     [](const auto& e) { return Fails(e.first) && e.second > 0; });
}

}  // namespace mj::load

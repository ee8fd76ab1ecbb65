#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace mj::server {

// A count that only goes up. Any thread may add; an add is one relaxed atomic increment.
class Counter {
 public:
  void Add(std::uint64_t n = 1) noexcept { value_.fetch_add(n, std::memory_order_relaxed); }
  std::uint64_t Value() const noexcept { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::uint64_t> value_{0};
};

// A level that is set, up or down.
class Gauge {
 public:
  void Set(std::int64_t v) noexcept { value_.store(v, std::memory_order_relaxed); }
  std::int64_t Value() const noexcept { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::int64_t> value_{0};
};

// Durations counted into fixed buckets (upper bounds in seconds, inclusive, ascending), the
// last one unbounded. Each bucket counts its own observations; the text form adds them up.
class Histogram {
 public:
  explicit Histogram(const std::vector<double>& boundsSeconds);

  void Observe(std::chrono::nanoseconds duration) noexcept;

  struct Snapshot {
    std::vector<std::uint64_t> buckets;  // per bucket, not cumulative; the last is +Inf
    std::uint64_t sumNanoseconds = 0;
  };
  Snapshot Read() const;
  const std::vector<double>& bounds() const { return bounds_; }

 private:
  std::vector<double> bounds_;
  std::vector<std::int64_t> boundsNs_;
  std::unique_ptr<std::atomic<std::uint64_t>[]> buckets_;  // bounds_.size() + 1
  std::atomic<std::uint64_t> sumNs_{0};
};

// Latency buckets from 50 µs to 2.5 s.
const std::vector<double>& LatencyBuckets();

// Families of metrics and their text form for a Prometheus scrape (text format 0.0.4). The
// series are made at start, before any thread writes or reads them, and never go away: a
// writer holds a reference and takes no lock, and a render reads each value once.
class MetricsRegistry {
 public:
  using Labels = std::vector<std::pair<std::string, std::string>>;

  // A series of the family named (created on first use with this help; a counter's name ends
  // in _total). The same name and labels give the same series.
  Counter& AddCounter(const std::string& name, const std::string& help, const Labels& labels = {});
  Gauge& AddGauge(const std::string& name, const std::string& help, const Labels& labels = {});
  Histogram& AddHistogram(const std::string& name, const std::string& help,
                          const Labels& labels = {},
                          const std::vector<double>& boundsSeconds = LatencyBuckets());

  // Every family, in the order first made: # HELP, # TYPE, then its series.
  std::string Render() const;

  static std::string EscapeLabelValue(const std::string& value);
  static std::string EscapeHelp(const std::string& help);

 private:
  enum class Type { kCounter, kGauge, kHistogram };
  struct Series {
    Labels labels;
    std::unique_ptr<Counter> counter;
    std::unique_ptr<Gauge> gauge;
    std::unique_ptr<Histogram> histogram;
  };
  struct Family {
    std::string name, help;
    Type type;
    std::deque<Series> series;
  };
  Series& SeriesOf(const std::string& name, const std::string& help, Type type,
                   const Labels& labels);

  mutable std::mutex mutex_;  // the families' shape: taken to add and to render, never to write
  std::deque<Family> families_;
};

}  // namespace mj::server

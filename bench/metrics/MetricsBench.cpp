// What an observation costs the thread that makes it (the game thread, a pool thread), and what
// a scrape costs the web host's thread.
#include <benchmark/benchmark.h>

#include <chrono>

#include "ServerMetrics.h"
#include "server/metrics/MetricsRegistry.h"

namespace {

using mj::server::MetricsRegistry;

void CounterAdd(benchmark::State& state) {
  static MetricsRegistry registry;
  static auto& counter = registry.AddCounter("c_total", "C.");
  for (auto _ : state) counter.Add();
  benchmark::DoNotOptimize(counter.Value());
}
BENCHMARK(CounterAdd)->ThreadRange(1, 4);

void HistogramObserve(benchmark::State& state) {
  static MetricsRegistry registry;
  static auto& histogram = registry.AddHistogram("h_seconds", "H.");
  std::int64_t ns = 0;
  for (auto _ : state) {
    histogram.Observe(std::chrono::nanoseconds(ns));
    ns = (ns + 7919) % 3'000'000;  // across the buckets
  }
}
BENCHMARK(HistogramObserve)->ThreadRange(1, 4);

// An operation's whole share: its two clock reads and the observation.
void TimedObservation(benchmark::State& state) {
  static MetricsRegistry registry;
  static auto& histogram = registry.AddHistogram("t_seconds", "T.");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    histogram.Observe(std::chrono::steady_clock::now() - start);
  }
}
BENCHMARK(TimedObservation);

// A scrape of mjserver's whole page, every series holding something.
void Render(benchmark::State& state) {
  mj::server::ServerMetrics metrics;
  for (std::uint8_t code = 0; code < 9; ++code) {
    metrics.Answered(mj::server::ServerMetrics::Arrived(code));
  }
  metrics.LoggedIn(false);
  metrics.Refused(mj::server::ServerMetrics::Refusal::kWrongPlace);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = metrics.Render();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(Render);

}  // namespace

// The table engine on one core. BotHands: whole hands between two bots with no waiting, the
// bots' thinking included (hands/s). EngineOperation: the engine's own cost per input, the
// bots' choices replayed from logs made beforehand; at human pace (one operation per table
// every 2 s) a core at 50 % busy holds 0.5 / (0.5 ops/s x cost) = 1 / cost tables.
#include <benchmark/benchmark.h>

#include <vector>

#include "server/bots/BotMatch.h"

namespace {

using mj::SeedRandom;
using mj::server::HandLog;
using mj::server::TableEngine;
using mj::server::TableInput;
using mj::server::test::BotMatch;

SeedRandom::Seed SeedOf(int n) {
  SeedRandom::Seed seed{};
  seed[0] = static_cast<std::uint8_t>(n);
  seed[1] = static_cast<std::uint8_t>(n >> 8);
  return seed;
}

void BotHands(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    BotMatch match(SeedOf(n++));
    match.Play();
    benchmark::DoNotOptimize(match.engine.outcome().winner);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["hands_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BotHands)->Unit(benchmark::kMillisecond);

void EngineOperation(benchmark::State& state) {
  std::vector<HandLog> logs;
  std::size_t inputs = 0;
  for (int n = 0; n < 200; ++n) {
    BotMatch match(SeedOf(1000 + n));
    match.Play();
    inputs += match.log.inputs().size();
    logs.push_back(match.log);
  }
  std::int64_t applied = 0;
  for (auto _ : state) {
    for (const HandLog& log : logs) {
      TableEngine engine = log.NewEngine();
      for (const TableInput& in : log.inputs()) {
        benchmark::DoNotOptimize(engine.Apply(in));
      }
    }
    applied += static_cast<std::int64_t>(inputs);
  }
  state.SetItemsProcessed(applied);
  state.counters["ops_per_s"] =
      benchmark::Counter(static_cast<double>(applied), benchmark::Counter::kIsRate);
  // Tables one core holds at one operation per table every 2 s with the thread half busy: the
  // operations a full core does per second, times 0.5 busy, times 2 s between operations, which
  // is the same number.
  state.counters["tables_at_half_busy"] =
      benchmark::Counter(static_cast<double>(applied), benchmark::Counter::kIsRate);
}
BENCHMARK(EngineOperation)->Unit(benchmark::kMillisecond);

}  // namespace

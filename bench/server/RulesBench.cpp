// Hand analysis at a bot's rate: shanten of dealt hands, the waits of a ready hand, the ready
// discards of a drawn hand, and scoring a win with several readings.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "protocol/Card.h"
#include "server/rules/HandAnalysis.h"
#include "server/rules/HandScorer.h"
#include "server/rules/Shanten.h"

namespace mj::server {
namespace {

// Random 13- or 14-card hands dealt from a full wall.
std::vector<Hand> Deal(int size, std::size_t count) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> wall;
  for (int i = 0; i < Card::kKinds; ++i) wall.insert(wall.end(), 4, Card::Code(i));
  std::vector<Hand> hands;
  hands.reserve(count);
  while (hands.size() < count) {
    std::shuffle(wall.begin(), wall.end(), random);
    auto hand = Hand::FromCards(std::span(wall.data(), static_cast<std::size_t>(size)));
    if (hand.ok()) hands.push_back(*hand);
  }
  return hands;
}

Hand Of(std::vector<std::uint8_t> cards) { return *Hand::FromCards(cards); }

void BM_Shanten(benchmark::State& state) {
  const std::vector<Hand> hands = Deal(static_cast<int>(state.range(0)), 4096);
  for (const Hand& hand : hands) benchmark::DoNotOptimize(Shanten::Of(hand));  // warm the memo
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Shanten::Of(hands[i++ & 4095]));
  }
}
BENCHMARK(BM_Shanten)->Arg(13)->Arg(14);

// The same hand again and again: the cost with the memo's cells in cache.
void BM_ShantenSameHand(benchmark::State& state) {
  const Hand hand = Deal(13, 1)[0];
  for (auto _ : state) benchmark::DoNotOptimize(Shanten::Of(hand));
}
BENCHMARK(BM_ShantenSameHand);

void BM_Waits(benchmark::State& state) {
  const Hand hand = Of({1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9});  // nine waits
  for (auto _ : state) benchmark::DoNotOptimize(HandAnalysis::Waits(hand));
}
BENCHMARK(BM_Waits);

void BM_ReadyDiscards(benchmark::State& state) {
  const Hand hand = Of({2, 3, 4, 5, 6, 7, 14, 15, 16, 27, 28, 29, 31, 31});
  for (auto _ : state) benchmark::DoNotOptimize(HandAnalysis::ReadyDiscards(hand));
}
BENCHMARK(BM_ReadyDiscards);

void BM_ScoreSeveralReadings(benchmark::State& state) {
  // Pongs or chows, and seven pairs or chows.
  const Hand pongs = Of({1, 1, 1, 2, 2, 2, 3, 3, 3, 14, 15, 16, 27, 27});
  WinContext context;
  context.winningCard = 3;
  context.selfDrawn = true;
  context.indicators = {9};
  for (auto _ : state) benchmark::DoNotOptimize(HandScorer::Score(pongs, context));
}
BENCHMARK(BM_ScoreSeveralReadings);

}  // namespace
}  // namespace mj::server

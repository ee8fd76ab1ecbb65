/*
 * Checks that Rand::R(max) stays from 0 up to but not including max, gives 0 when max is 1 or
 * less, and keeps to its bounds when four threads call it at once.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "util/Rand.h"

namespace mj {
namespace {

TEST(Rand, StaysBelowMaxAndReachesEveryValue) {
  std::array<int, 13> seen{};
  for (int i = 0; i < 5000; ++i) {
    const int r = Rand::R(13);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 13);
    ++seen[r];
  }
  // 5000 draws over 13 values give each about 385 hits, so a zero count points to an unreachable
  // value, not bad luck.
  for (int count : seen) EXPECT_GT(count, 0);
}

TEST(Rand, EmptyRangesGiveZero) {
  for (int max : {1, 0, -1, INT32_MIN}) EXPECT_EQ(Rand::R(max), 0) << max;
  EXPECT_LT(Rand::R(INT32_MAX), INT32_MAX);
}

TEST(Rand, SharedByConcurrentCallers) {
  std::atomic<int> outOfRange{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&outOfRange] {
      for (int i = 0; i < 2000; ++i) {
        const int r = Rand::R(90000000);
        if (r < 0 || r >= 90000000) ++outOfRange;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(outOfRange.load(), 0);
}

}  // namespace
}  // namespace mj

/*
 * A second thread pushes the numbers 0 to 1999 while the test thread polls, retrying whenever Pop
 * gives nothing, so a repeated or reordered entry breaks the match with the running counter.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "table/TableMessageQueue.h"

namespace mj {
namespace {

TEST(TableMessageQueueTest, EntriesPushedFromAnotherThreadComeOutOnceInOrder) {
  TableMessageQueue queue;
  constexpr int kCount = 2000;
  std::thread pump([&] {
    for (int i = 0; i < kCount; ++i) queue.Push({{1, static_cast<std::int32_t>(i)}});
  });
  int next = 0;
  while (next < kCount) {
    if (auto entry = queue.Pop()) {
      ASSERT_EQ(entry->GetInt(1), next);
      ++next;
    }
  }
  pump.join();
  EXPECT_TRUE(queue.empty());
  EXPECT_FALSE(queue.Pop().has_value());
}

}  // namespace
}  // namespace mj

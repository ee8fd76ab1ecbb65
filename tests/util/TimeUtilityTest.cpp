/*
 * Checks the text makeSecondToTime gives for a count of seconds, with a day prefix from 86400 up
 * and a leading minus for negative input.
 */
#include <gtest/gtest.h>

#include <climits>

#include "util/TimeUtility.h"

namespace mj {
namespace {

// 1000000 is 11 days of 86400 plus 49600 seconds, hence 13:46:40. INT_MIN is there because its
// magnitude does not fit an int.
TEST(TimeUtility, ClockText) {
  struct {
    int sec;
    const char* want;
  } cases[] = {
      {0, "00:00:00"},
      {59, "00:00:59"},
      {3661, "01:01:01"},
      {86399, "23:59:59"},
      {86400, "1Day 00:00:00"},
      {86400 + 3661, "1Day 01:01:01"},
      {1000000, "11Day 13:46:40"},
      {INT_MAX, "24855Day 03:14:07"},
      {-61, "-00:01:01"},
      {-86400, "-1Day 00:00:00"},
      {INT_MIN, "-24855Day 03:14:08"},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeUtility::makeSecondToTime(c.sec), c.want) << c.sec;
}

}  // namespace
}  // namespace mj

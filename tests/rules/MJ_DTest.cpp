/*
 * Checks the scoring tables at chosen places, the name lookups at their upper ends, and the path
 * from a finished round to its reward: CalculationTi sums the han and GetReward turns the total
 * into a tier.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rules/MJ_D.h"

namespace mj {
namespace {

// The entries are found by number, so one inserted or removed would rename those after it.
// Checking near both ends of a table catches such a shift.
TEST(MJ_D, TablesKeepTheirOrder) {
  EXPECT_EQ(MJ_D::HUString[0], "推倒胡");
  EXPECT_EQ(MJ_D::HUString[30], "清一色");
  EXPECT_EQ(MJ_D::HUString[31], "寶牌");
  EXPECT_EQ(MJ_D::HUTypeTi[2], 2);
  EXPECT_EQ(MJ_D::HUTypeTi[30], 6);
  EXPECT_EQ(MJ_D::HU2String[0], "大三元");
  EXPECT_EQ(MJ_D::HU2String[19], "地胡");
  EXPECT_EQ(MJ_D::RewardString[0], "一飜");
  EXPECT_EQ(MJ_D::RewardString[7], "役滿");
}

TEST(MJ_D, PatternNumbersOutsideTheTablesHaveNoName) {
  EXPECT_EQ(MJ_D::HUName(31), "寶牌");
  EXPECT_EQ(MJ_D::HUName(32), "");
  EXPECT_EQ(MJ_D::HU2Name(19), "地胡");
  EXPECT_EQ(MJ_D::HU2Name(20), "");
  EXPECT_EQ(MJ_D::HU2Name(255), "");
}

TEST(MJ_D, HanTotalAndTier) {
  // A limit pattern gives 13 at once. Otherwise the first HuCount values are added and capped at
  // 13: {6, 3, 5} with a count of 2 makes 9, which is tier 5.
  struct {
    const char* name;
    std::uint8_t limit, count;
    std::vector<std::uint8_t> ti;
    std::int32_t total;
    std::uint8_t tier;
  } cases[] = {
      {"any limit pattern is 13", 1, 3, {1, 1, 1}, 13, 7},
      {"6 + 3", 0, 2, {6, 3, 5}, 9, 5},
      {"capped from 15", 0, 5, {3, 3, 3, 3, 3}, 13, 7},
      {"one pattern of no han", 0, 1, {0}, 0, 0},
      {"only the first HuCount count", 0, 2, {1, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, 2, 1},
      {"no patterns", 0, 0, {5}, 0, 0},
      {"a count beyond the array reads the 15 it has",
       0,
       255,
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0},
       12,
       6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EndMJ13Data d;
    d.Hu2Count = c.limit;
    d.HuCount = c.count;
    std::copy(c.ti.begin(), c.ti.end(), d.HUTi.begin());
    EXPECT_EQ(MJ_D::CalculationTi(d), c.total);
    EXPECT_EQ(MJ_D::GetReward(MJ_D::CalculationTi(d)), c.tier);
  }
}

// The thresholds stop at 13. A total of 14 falls back to tier 0, so GetReward depends on the cap
// in CalculationTi.
TEST(MJ_D, TierThresholds) {
  // Index: han total -1 .. 14.
  const std::uint8_t want[] = {0, 0, 0, 1, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 0};
  for (int ti = -1; ti <= 14; ++ti) EXPECT_EQ(MJ_D::GetReward(ti), want[ti + 1]) << ti;
}

}  // namespace
}  // namespace mj

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "rules/MJ_D.h"
#include "rules/Patterns.h"
#include "rules/Payout.h"
#include "rules/Tiers.h"

namespace mj {
namespace {

// The han of each ordinary pattern by number: what a win is paid by.
TEST(Patterns, HanOfEachPatternByNumber) {
  constexpr std::array<int, 32> kHan = {1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                        2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 6, 0};
  for (std::size_t id = 0; id < kHan.size(); ++id) {
    EXPECT_EQ(Patterns::kOrdinaryRows[id].han, kHan[id]) << id;
  }
  EXPECT_EQ(MJ_D::HUName(Patterns::kPingHu), "推倒胡");
  EXPECT_EQ(MJ_D::HUName(Patterns::kFullFlush), "清一色");
  EXPECT_EQ(MJ_D::HUName(Patterns::kTreasure), "寶牌");
  EXPECT_EQ(MJ_D::HU2Name(Patterns::kBigDragons), "大三元");
  EXPECT_EQ(MJ_D::HU2Name(Patterns::kEarthly), "地胡");
  // A number the catalogue does not have names nothing, whatever a record says.
  EXPECT_EQ(MJ_D::HUName(32), "");
  EXPECT_EQ(MJ_D::HU2Name(20), "");
  EXPECT_EQ(MJ_D::HU2Name(255), "");
}

TEST(Tiers, HanTotalAndTier) {
  const struct {
    const char* name;
    std::int64_t han;
    bool limit;
    std::int32_t total;
    std::uint8_t tier;
  } cases[] = {
      {"a limit is 13 whatever the han", 2, true, 13, 7},
      {"6 + 3", 9, false, 9, 5},
      {"capped from 15", 15, false, 13, 7},
      {"exactly the cap", 13, false, 13, 7},
      {"no han", 0, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Tiers::HanTotal(c.han, c.limit), c.total);
    EXPECT_EQ(Tiers::Of(Tiers::HanTotal(c.han, c.limit)), c.tier);
  }
  // Index: han total -1 .. 14.
  const std::uint8_t want[] = {0, 0, 0, 1, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 0};
  for (int ti = -1; ti <= 14; ++ti) EXPECT_EQ(Tiers::Of(ti), want[ti + 1]) << ti;
  EXPECT_EQ(Tiers::kNames[0], "一飜");
  EXPECT_EQ(Tiers::kNames[7], "役滿");
}

TEST(Payout, TheLoserPaysTheAmountDownToZeroAndTheWinnerReceivesIt) {
  // Tier by tier at a stake of 10: the multipliers every side pays by.
  const std::int64_t amounts[] = {10, 20, 30, 50, 80, 150, 300, 500};
  for (std::size_t tier = 0; tier < Tiers::kCount; ++tier) {
    EXPECT_EQ(Payout::Amount(10, Tiers::kMultipliers[tier]), amounts[tier]) << tier;
  }
  const struct {
    std::int64_t amount, holds, paid;
  } cases[] = {
      {300, 1000, 300},                // holds more
      {300, 300, 300},                 // exactly
      {300, 120, 120},                 // less: down to zero
      {300, 0, 0},      {300, -5, 0},  // a wallet below zero pays nothing, it never receives
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Payout::Paid(c.amount, c.holds), c.paid) << c.amount << " from " << c.holds;
  }
}

// A won hand as the server's end record gives it: `tiCount` the winner's han total.
EndMJ13Data Won(std::uint8_t winner, std::uint8_t tiCount) {
  EndMJ13Data d;
  d.HuPlayerID = winner;
  d.HuCount = 1;
  d.HUStringID[0] = Patterns::kReady;
  d.HUTi[0] = 1;
  d.Data[winner].TiCount = tiCount;
  return d;
}

TEST(MJ_D, TheHanTotalIsTheOneTheRecordGives) {
  // The lists add up to 1 han; the server said 5 (its treasure, its cap): 5 is shown.
  EXPECT_EQ(MJ_D::CalculationTi(Won(0, 5)), 5);
  EXPECT_EQ(MJ_D::CalculationTi(Won(1, 9)), 9);
  // Only the winner's side counts.
  EndMJ13Data other = Won(1, 9);
  other.Data[0].TiCount = 2;
  EXPECT_EQ(MJ_D::CalculationTi(other), 9);
  EndMJ13Data drawn;
  drawn.Data[0].TiCount = 4;
  EXPECT_EQ(MJ_D::CalculationTi(drawn), 0);
}

TEST(MJ_D, WhatTheHandMovedIsWhatWasPaidWhenTheRecordSaysIt) {
  const std::array<std::int32_t, 8> mult = Tiers::kMultipliers;
  const struct {
    const char* name;
    std::uint8_t winner;
    std::optional<std::int32_t> paid;
    std::int64_t holds;  // the receiver's coins before the hand
    std::int64_t amount, moved;
  } cases[] = {
      // 4 han: tier 3, 5 x the stake of 20.
      {"won, the record says 100", 0, 100, 0, 100, 100},
      {"won, the loser held 37", 0, 37, 0, 37, 37},
      {"won, an older server's record", 0, std::nullopt, 0, 100, 100},
      // The record's figure stands, whatever the client last heard of its wallet.
      {"lost, the record says 37", 1, 37, 20, 37, -37},
      {"lost, an older server's record, holding more", 1, std::nullopt, 500, 100, -100},
      {"lost, an older server's record, holding less", 1, std::nullopt, 37, 100, -37},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EndMJ13Data end = Won(c.winner, 4);
    end.Paid = c.paid;
    EXPECT_EQ(MJ_D::WinAmount(end, 20, mult), c.amount);
    EXPECT_EQ(MJ_D::Moved(end, 20, mult, c.holds), c.moved);
  }
  EndMJ13Data drawn;
  EXPECT_EQ(MJ_D::WinAmount(drawn, 20, mult), 0);
  EXPECT_EQ(MJ_D::Moved(drawn, 20, mult, 50), 0);
}

}  // namespace
}  // namespace mj

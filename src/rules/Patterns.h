#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mj {

// One pattern of the catalogue below.
struct PatternRow {
  std::uint8_t id = 0;
  std::string_view name;
  std::uint8_t han = 0;  // a limit makes the hand Patterns::kLimitHan; the treasure counts cards
  bool limit = false;
};

// The catalogue of scored patterns, by the numbers the end record carries: the ordinary
// patterns (EndMJ13Data::HUStringID) and the limit patterns (HU2StringID), each with its name
// and han. The server's scorer lists them by these numbers and the client names them from the
// same rows. Constant-initialised: any thread may read it.
class Patterns {
 public:
  using Row = PatternRow;

  // Ordinary pattern numbers.
  enum Ordinary : std::uint8_t {
    kPingHu = 0,  // no other pattern
    kReady = 1,
    kDoubleReady = 2,
    kRedDragon = 3,
    kGreenDragon = 4,
    kWhiteDragon = 5,
    kRobbedKong = 6,
    kOneShot = 7,
    kKongBloom = 8,
    kAllClaimed = 9,
    kAllSimples = 10,
    kLastDiscard = 11,
    kLastDraw = 12,
    kOneDoubleChow = 13,
    kPinfu = 14,
    kSelfDrawn = 15,
    kLittleDragons = 16,
    kThreeStepPongs = 17,
    kThreeColourPongs = 18,
    kTwoDoubleChows = 19,
    kThreeConcealedPongs = 20,
    kThreeKongs = 21,
    kSevenPairs = 22,
    kStraight = 23,
    kThreeColourChows = 24,
    kMixedOutside = 25,
    kAllPongs = 26,
    kHalfFlush = 27,
    kAllTerminalsHonours = 28,
    kPureOutside = 29,
    kFullFlush = 30,
    kTreasure = 31,  // one han for each card a shown indicator points at
  };

  // Limit pattern numbers.
  enum Limit : std::uint8_t {
    kBigDragons = 0,
    kBigWinds = 1,
    kLittleWinds = 2,
    kFourConcealedPongs = 3,
    kAllHonours = 4,
    kFourStepPongs = 5,
    kRedPeacock = 6,
    kEastNorthExpress = 7,
    kTwinDragons = 8,
    kPeacockSouthEast = 9,
    kGreenWithRed = 10,
    kAllGreen = 11,
    kMillionStones = 12,
    kBigWheel = 13,
    kAllTerminals = 14,
    kNineGates = 15,
    kThirteenOrphans = 16,
    kThirteenUnrelated = 17,
    kHeavenly = 18,
    kEarthly = 19,
  };

  static constexpr std::uint8_t kLimitHan = 13;

  // Row n is ordinary pattern n.
  static constexpr std::array<Row, 32> kOrdinaryRows = {{
      {kPingHu, "推倒胡", 1},
      {kReady, "立直", 1},
      {kDoubleReady, "雙立直", 2},
      {kRedDragon, "紅中", 1},
      {kGreenDragon, "青發", 1},
      {kWhiteDragon, "白板", 1},
      {kRobbedKong, "搶胡", 1},
      {kOneShot, "一發", 1},
      {kKongBloom, "槓上開花", 1},
      {kAllClaimed, "全求", 1},
      {kAllSimples, "斷么九", 1},
      {kLastDiscard, "河底撈魚", 1},
      {kLastDraw, "海底撈月", 1},
      {kOneDoubleChow, "一盃口", 1},
      {kPinfu, "平胡", 1},
      {kSelfDrawn, "自摸", 1},
      {kLittleDragons, "小三元", 2},
      {kThreeStepPongs, "三連刻", 2},
      {kThreeColourPongs, "三同刻", 2},
      {kTwoDoubleChows, "二盃口", 2},
      {kThreeConcealedPongs, "三暗刻", 2},
      {kThreeKongs, "三槓子", 2},
      {kSevenPairs, "七對子", 2},
      {kStraight, "一氣通貫", 2},
      {kThreeColourChows, "三色同順", 2},
      {kMixedOutside, "混全帶么", 2},
      {kAllPongs, "對對胡", 3},
      {kHalfFlush, "混一色", 3},
      {kAllTerminalsHonours, "混老頭", 3},
      {kPureOutside, "純全帶么", 3},
      {kFullFlush, "清一色", 6},
      {kTreasure, "寶牌", 0},
  }};
  // Row n is limit pattern n.
  static constexpr std::array<Row, 20> kLimitRows = {{
      {kBigDragons, "大三元", kLimitHan, true},
      {kBigWinds, "大四喜", kLimitHan, true},
      {kLittleWinds, "小四喜", kLimitHan, true},
      {kFourConcealedPongs, "四暗刻", kLimitHan, true},
      {kAllHonours, "字一色", kLimitHan, true},
      {kFourStepPongs, "四連刻", kLimitHan, true},
      {kRedPeacock, "紅孔雀", kLimitHan, true},
      {kEastNorthExpress, "東北新幹線", kLimitHan, true},
      {kTwinDragons, "雙龍搶珠", kLimitHan, true},
      {kPeacockSouthEast, "孔雀東南飛", kLimitHan, true},
      {kGreenWithRed, "萬綠一點紅", kLimitHan, true},
      {kAllGreen, "綠一色", kLimitHan, true},
      {kMillionStones, "百萬石", kLimitHan, true},
      {kBigWheel, "大車輪", kLimitHan, true},
      {kAllTerminals, "清老頭", kLimitHan, true},
      {kNineGates, "九蓮寶燈", kLimitHan, true},
      {kThirteenOrphans, "國士無雙", kLimitHan, true},
      {kThirteenUnrelated, "十三不搭", kLimitHan, true},
      {kHeavenly, "天胡", kLimitHan, true},
      {kEarthly, "地胡", kLimitHan, true},
  }};

  // The row of a number as the end record carries it; null for a number the catalogue does
  // not have, so that a bad record cannot index past it.
  static const Row* OrdinaryRow(std::uint8_t id);
  static const Row* LimitRow(std::uint8_t id);
};

static_assert(
    [] {
      for (std::size_t i = 0; i < Patterns::kOrdinaryRows.size(); ++i) {
        const Patterns::Row& row = Patterns::kOrdinaryRows[i];
        if (row.id != i || row.limit || row.name.empty()) return false;
      }
      for (std::size_t i = 0; i < Patterns::kLimitRows.size(); ++i) {
        const Patterns::Row& row = Patterns::kLimitRows[i];
        if (row.id != i || !row.limit || row.han != Patterns::kLimitHan) return false;
      }
      return true;
    }(),
    "row n of each list is pattern n, and every limit is worth the limit");

}  // namespace mj

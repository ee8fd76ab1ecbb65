/*
 * Holds the names and han values of the winning patterns and turns a finished hand into a han
 * total and a reward tier. CalculationTi gives a total of 0..13, GetReward maps that to 0..7, and
 * the tier matches an entry of RewardString. The functions read only their arguments and the
 * constant tables, so they need no set-up and no order of calls.
 */
#include "rules/MJ_D.h"

#include <algorithm>
#include <cstddef>

namespace mj {

constinit const std::array<std::string_view, 32> MJ_D::HUString = {
    "推倒胡",    // 0
    "立直",      // 1
    "雙立直",    // 2
    "紅中",      // 3
    "青發",      // 4
    "白板",      // 5
    "搶胡",      // 6
    "一發",      // 7
    "槓上開花",  // 8
    "全求",      // 9
    "斷么九",    // 10
    "河底撈魚",  // 11
    "海底撈月",  // 12
    "一盃口",    // 13
    "平胡",      // 14
    "自摸",      // 15
    "小三元",    // 16
    "三連刻",    // 17
    "三同刻",    // 18
    "二盃口",    // 19
    "三暗刻",    // 20
    "三槓子",    // 21
    "七對子",    // 22
    "一氣通貫",  // 23
    "三色同順",  // 24
    "混全帶么",  // 25
    "對對胡",    // 26
    "混一色",    // 27
    "混老頭",    // 28
    "純全帶么",  // 29
    "清一色",    // 30
    "寶牌",      // 31
};

// Entry i is the han of name i in HUString, so both must change together; this table ends one
// entry earlier.
constinit const std::array<std::uint8_t, 31> MJ_D::HUTypeTi = {
    1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 6,
};

constinit const std::array<std::string_view, 20> MJ_D::HU2String = {
    "大三元",      // 0
    "大四喜",      // 1
    "小四喜",      // 2
    "四暗刻",      // 3
    "字一色",      // 4
    "四連刻",      // 5
    "紅孔雀",      // 6
    "東北新幹線",  // 7
    "雙龍搶珠",    // 8
    "孔雀東南飛",  // 9
    "萬綠一點紅",  // 10
    "綠一色",      // 11
    "百萬石",      // 12
    "大車輪",      // 13
    "清老頭",      // 14
    "九蓮寶燈",    // 15
    "國士無雙",    // 16
    "十三不搭",    // 17
    "天胡",        // 18
    "地胡",        // 19
};

constinit const std::array<std::string_view, 8> MJ_D::RewardString = {
    "一飜",    // tier 0
    "二飜",    // tier 1
    "三飜",    // tier 2
    "滿貫",    // tier 3
    "跳滿",    // tier 4
    "倍滿",    // tier 5
    "三倍滿",  // tier 6
    "役滿",    // tier 7
};

std::string_view MJ_D::HUName(std::uint8_t id) {
  return id < HUString.size() ? HUString[id] : std::string_view();
}

std::string_view MJ_D::HU2Name(std::uint8_t id) {
  return id < HU2String.size() ? HU2String[id] : std::string_view();
}

std::int32_t MJ_D::CalculationTi(const EndMJ13Data& data) {
  // A limit pattern decides alone: the han values are not read, and 13 leads to tier 7.
  if (data.Hu2Count != 0) return 13;
  // A count beyond the 15 entries the record holds is read as all of them.
  const std::size_t count = std::min<std::size_t>(data.HuCount, data.HUTi.size());
  std::int32_t sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += data.HUTi[i];
  // For example 6 + 3 + 3 + 2 = 14 comes back as 13. Uncapped, 14 would drop to tier 0 in
  // GetReward.
  return std::min(sum, 13);
}

std::uint8_t MJ_D::GetReward(std::int32_t ti) {
  if (ti <= 0 || ti > 13) return 0;
  if (ti <= 3) return static_cast<std::uint8_t>(ti - 1);
  if (ti <= 5) return 3;
  if (ti <= 8) return 4;
  if (ti <= 10) return 5;
  if (ti <= 12) return 6;
  return 7;
}

}  // namespace mj

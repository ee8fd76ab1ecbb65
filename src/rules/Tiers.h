#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace mj {

// The reward tiers of a won hand: the han total, the tier it reaches and what the tier
// multiplies the stake by. The server pays by these and the client names them.
class Tiers {
 public:
  static constexpr std::size_t kCount = 8;
  // The most a hand scores: a limit pattern, or ordinary han capped here.
  static constexpr std::int32_t kMaxHan = 13;

  static constexpr std::array<std::int32_t, kCount> kMultipliers{1, 2, 3, 5, 8, 15, 30, 50};
  static constexpr std::array<std::string_view, kCount> kNames{
      "一飜", "二飜", "三飜", "滿貫", "跳滿", "倍滿", "三倍滿", "役滿",
  };

  // The han total of a win: kMaxHan with any limit pattern, else the ordinary han (the
  // treasure's included) capped at kMaxHan.
  static constexpr std::int32_t HanTotal(std::int64_t han, bool limit) {
    return limit ? kMaxHan : static_cast<std::int32_t>(std::clamp<std::int64_t>(han, 0, kMaxHan));
  }

  // The tier 0..7 of a han total: 1-3 han are tiers 0-2, then 4-5, 6-8, 9-10, 11-12 and 13.
  // A total outside 1..13 is tier 0.
  static constexpr std::uint8_t Of(std::int32_t han) {
    if (han <= 0 || han > kMaxHan) return 0;
    if (han <= 3) return static_cast<std::uint8_t>(han - 1);
    if (han <= 5) return 3;
    if (han <= 8) return 4;
    if (han <= 10) return 5;
    if (han <= 12) return 6;
    return 7;
  }
};

}  // namespace mj

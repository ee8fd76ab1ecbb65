/*
 * Builds the Chinese message from the hand's result, its coin kind and the reason the player was
 * away.
 */
#include "app/AwayHandLine.h"

#include <cstdint>

#include "protocol/ServerCode.h"

namespace mj {

std::string AwayHandLine::Of(const AwayHandResult& hand, Since since) {
  using R = ServerCode::AwayResult;
  const std::int32_t coins = hand.coins;
  const std::string unit = hand.gold ? " 金幣" : " 銀幣";
  const std::string head = since == Since::kOffline ? "離線期間結束的牌局：" : "離桌後結束的牌局：";
  switch (hand.result) {
    case R::kWon:
      return head + "胡牌，贏得 " + std::to_string(coins) + unit;
    case R::kLost:
      // A loss arrives as a negative amount and is shown positive; widening first keeps negating
      // the smallest 32-bit value from overflowing.
      return head + "對手胡牌，輸了 " + std::to_string(-static_cast<std::int64_t>(coins)) + unit;
    case R::kDrawn:
      // Drops the unit's leading space.
      return head + "流局，沒有" + unit.substr(1) + "變動";
    case R::kVoid:
      return head + "作廢，沒有" + unit.substr(1) + "變動";
    default:
      return {};
  }
}

}  // namespace mj

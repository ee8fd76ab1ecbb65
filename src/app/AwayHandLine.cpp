#include "app/AwayHandLine.h"

#include <cstdint>

#include "protocol/ServerCode.h"

namespace mj {

std::string AwayHandLine::Of(const ParameterTable& table, Since since) {
  using K = ServerCode::LoginKey;
  using R = ServerCode::AwayResult;
  const auto result = table.GetByte(K::kAwayResult);
  const auto coins = table.GetInt(K::kAwayCoins);
  const auto gold = table.GetBool(K::kAwayGold);
  if (!result || !coins || !gold) return {};
  const std::string unit = *gold ? " 金幣" : " 銀幣";
  const std::string head = since == Since::kOffline ? "離線期間結束的牌局：" : "離桌後結束的牌局：";
  switch (*result) {
    case R::kWon:
      return head + "胡牌，贏得 " + std::to_string(*coins) + unit;
    case R::kLost:
      return head + "對手胡牌，輸了 " + std::to_string(-static_cast<std::int64_t>(*coins)) + unit;
    case R::kDrawn:
      return head + "流局，沒有" + unit.substr(1) + "變動";
    case R::kVoid:
      return head + "作廢，沒有" + unit.substr(1) + "變動";
    default:
      return {};
  }
}

}  // namespace mj

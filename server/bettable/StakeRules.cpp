/*
 * Derives stake limits from a wallet and refuses seats that exceed them.
 */
#include "server/bettable/StakeRules.h"

#include <algorithm>

namespace mj::server {

std::int32_t StakeRules::MaxBet(const Wallet& wallet) const {
  // At 100 coins per stake, 250 silver gives 2, while 50 gives 0 and is raised to 1.
  const std::int64_t steps =
      settings_.coinsPerStake > 0 ? wallet.silver / settings_.coinsPerStake : 0;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(steps, 1, std::max<std::int32_t>(settings_.maxStake, 1)));
}

// With maxBet 10, stake 9 gives 7 / 2 = 3, and stake 10 gives 4, plus 1 at the limit, so 5.
std::int32_t StakeRules::BigBet(std::int32_t stake, std::int32_t maxBet) {
  if (stake <= 2) return 0;
  std::int32_t big = std::max((stake - 2) / 2, 1);
  if (stake >= maxBet) ++big;
  return big;
}

const char* StakeRules::SeatRefusal(const Wallet& wallet, std::int32_t stake, bool bigSlam) const {
  if (stake < 1 || stake > MaxBet(wallet)) return "stake out of range";
  if (bigSlam) {
    if (wallet.gold < BigBet(stake, MaxBet(wallet))) return "not enough gold coins";
    return nullptr;
  }
  if (wallet.silver < stake) return "not enough silver coins";
  return nullptr;
}

}  // namespace mj::server

#pragma once

#include <cstdint>

#include "server/store/StoreTypes.h"

namespace mj::server {

// What a wallet allows at the bet table.
class StakeRules {
 public:
  struct Settings {
    std::int64_t coinsPerStake = 100;  // silver coins per stake step
    std::int32_t maxStake = 10;
    std::int64_t bigSlamGold = 100;  // gold coins that open the big-slam table
  };

  explicit StakeRules(Settings settings) : settings_(settings) {}

  // Silver coins / coins per stake, between 1 and the maximum.
  std::int32_t MaxBet(const Wallet& wallet) const;
  bool BigSlam(const Wallet& wallet) const { return wallet.gold >= settings_.bigSlamGold; }
  // The big stake the client derives from a stake at a table of maxBet.
  static std::int32_t BigBet(std::int32_t stake, std::int32_t maxBet);
  // Whether a seat request with this stake may be queued; the reason when not.
  const char* SeatRefusal(const Wallet& wallet, std::int32_t stake, bool bigSlam) const;

 private:
  Settings settings_;
};

}  // namespace mj::server

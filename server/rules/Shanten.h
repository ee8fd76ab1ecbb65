#pragma once

#include <array>
#include <cstdint>

#include "server/rules/Hand.h"

namespace mj::server {

// How many cards a hand is from ready: 0 = ready (one card from complete), -1 = complete (a
// 14-card hand), for the four-sets-and-a-pair, seven-pairs and thirteen-orphans shapes. The
// thirteen-unrelated hand, a first-draw chance only, is left out. Counts sets, partial sets
// and a pair in the usual way; a card the hand itself holds four of is not treated as out of
// reach. Suit decompositions are memoised process-wide on first use (lock-free, any thread),
// so a call costs a few table reads.
class Shanten {
 public:
  // The least of the three shapes (seven pairs and orphans only without melds).
  static int Of(const Hand& hand);
  // The same for concealed counts by kind index and `melds` sets laid down.
  static int Of(const std::array<std::uint8_t, 34>& counts, int melds);
  // sets = melds already laid down (0..4); counts by kind index.
  static int Normal(const std::array<std::uint8_t, 34>& counts, int sets);
  static int SevenPairs(const std::array<std::uint8_t, 34>& counts);
  static int Orphans(const std::array<std::uint8_t, 34>& counts);
};

}  // namespace mj::server

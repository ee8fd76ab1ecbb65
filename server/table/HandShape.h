#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace mj::server {

// The table's questions about a concealed hand counted by kind, answered by the hand
// analysis: complete, waits, shanten (0 = one card from complete, -1 complete).
class HandShape {
 public:
  using Counts = std::array<std::uint8_t, 34>;

  static int Index(std::uint8_t card);                         // card code -> 0..33, -1 for no card
  static std::uint8_t Card(int index);                         // 0..33 -> card code
  static bool IsCard(std::uint8_t card);                       // 1..9, 11..19, 21..29, 31..37
  static Counts CountOf(std::span<const std::uint8_t> cards);  // zeros skipped

  // Concealed cards plus `melds` laid-down sets make a complete hand: four sets and a pair,
  // seven distinct pairs or thirteen orphans (the last two closed only).
  static bool IsComplete(const Counts& c, int melds);
  // Fourteen cards, one pair, and no two others that pair or lie within two in a suit.
  static bool IsUnrelated(const Counts& c);
  // Kinds that complete a hand of 13 - 3*melds concealed cards.
  static std::vector<std::uint8_t> Waits(const Counts& c, int melds);
  static int Shanten(const Counts& c, int melds);
};

}  // namespace mj::server

/*
 * Converts card codes to 34 kind indexes and judges hands held as counts per kind. Completeness,
 * waits and distance all rest on the member Shanten, which takes the best of the hand forms;
 * IsUnrelated is a separate pattern test that does not use it.
 */
#include "server/table/HandShape.h"

#include <algorithm>

#include "server/rules/Shanten.h"

namespace mj::server {

// Code 25 gives 2 * 9 + 5 - 1 = 22, and 31..37 give 27..33. Card reverses this.
int HandShape::Index(std::uint8_t card) {
  if (!IsCard(card)) return -1;
  if (card >= 31) return 27 + (card - 31);
  return (card / 10) * 9 + (card % 10) - 1;
}

std::uint8_t HandShape::Card(int index) {
  if (index >= 27) return static_cast<std::uint8_t>(31 + index - 27);
  return static_cast<std::uint8_t>(10 * (index / 9) + index % 9 + 1);
}

bool HandShape::IsCard(std::uint8_t card) { return (card >= 1 && card <= 37 && card % 10 != 0); }

HandShape::Counts HandShape::CountOf(std::span<const std::uint8_t> cards) {
  Counts c{};
  for (std::uint8_t card : cards) {
    const int i = Index(card);
    if (i >= 0) ++c[static_cast<std::size_t>(i)];
  }
  return c;
}

bool HandShape::IsComplete(const Counts& c, int melds) {
  int total = 0;
  for (std::uint8_t n : c) total += n;
  if (total != 14 - 3 * melds) return false;
  return Shanten(c, melds) == -1;
}

bool HandShape::IsUnrelated(const Counts& c) {
  int total = 0;
  int pairs = 0;
  for (std::uint8_t n : c) {
    total += n;
    if (n > 2) return false;
    pairs += n == 2 ? 1 : 0;
  }
  if (total != 14 || pairs != 1) return false;
  for (int s = 0; s < 3; ++s) {
    // Far enough below 0 that a suit's first kind passes. Then 1, 4, 7 pass, while 1 and 3 fail
    // since 3 - 1 = 2.
    int last = -10;
    for (int n = 0; n < 9; ++n) {
      if (c[static_cast<std::size_t>(s * 9 + n)] == 0) continue;
      if (n - last <= 2) return false;
      last = n;
    }
  }
  return true;
}

std::vector<std::uint8_t> HandShape::Waits(const Counts& c, int melds) {
  std::vector<std::uint8_t> out;
  Counts work = c;
  for (std::size_t i = 0; i < 34; ++i) {
    // With four copies already held, no fifth exists to wait for.
    if (work[i] >= 4) continue;
    ++work[i];
    if (IsComplete(work, melds)) out.push_back(Card(static_cast<int>(i)));
    --work[i];
  }
  return out;
}

int HandShape::Shanten(const Counts& c, int melds) {
  // Qualified in full because the member Shanten hides the class of that name.
  int best = mj::server::Shanten::Normal(c, melds);
  if (melds == 0) {
    best = std::min(best, mj::server::Shanten::SevenPairs(c));
    best = std::min(best, mj::server::Shanten::Orphans(c));
  }
  return best;
}

}  // namespace mj::server

#include "server/table/HandShape.h"

#include <algorithm>

namespace mj::server {

int HandShape::Index(std::uint8_t card) {
  if (!IsCard(card)) return -1;
  if (card >= 31) return 27 + (card - 31);
  return (card / 10) * 9 + (card % 10) - 1;
}

std::uint8_t HandShape::Card(int index) {
  if (index >= 27) return static_cast<std::uint8_t>(31 + index - 27);
  return static_cast<std::uint8_t>(10 * (index / 9) + index % 9 + 1);
}

bool HandShape::IsCard(std::uint8_t card) {
  return (card >= 1 && card <= 37 && card % 10 != 0);
}

HandShape::Counts HandShape::CountOf(std::span<const std::uint8_t> cards) {
  Counts c{};
  for (std::uint8_t card : cards) {
    const int i = Index(card);
    if (i >= 0) ++c[static_cast<std::size_t>(i)];
  }
  return c;
}

bool HandShape::Sets(Counts& c, int from, int sets) {
  while (from < 34 && c[static_cast<std::size_t>(from)] == 0) ++from;
  if (from == 34) return sets == 0;
  if (sets == 0) return false;
  const auto i = static_cast<std::size_t>(from);
  if (c[i] >= 3) {
    c[i] -= 3;
    const bool ok = Sets(c, from, sets - 1);
    c[i] += 3;
    if (ok) return true;
  }
  if (from < 27 && from % 9 <= 6 && c[i + 1] > 0 && c[i + 2] > 0) {
    --c[i], --c[i + 1], --c[i + 2];
    const bool ok = Sets(c, from, sets - 1);
    ++c[i], ++c[i + 1], ++c[i + 2];
    if (ok) return true;
  }
  return false;
}

bool HandShape::IsComplete(const Counts& c, int melds) {
  int total = 0;
  for (std::uint8_t n : c) total += n;
  if (total != 14 - 3 * melds) return false;
  if (melds == 0) {
    int pairs = 0;
    for (std::uint8_t n : c) pairs += (n == 2) ? 1 : 0;
    if (pairs == 7) return true;
    static constexpr int kOrphans[] = {0, 8, 9, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33};
    int kinds = 0;
    int orphanCards = 0;
    for (int k : kOrphans) {
      kinds += c[static_cast<std::size_t>(k)] > 0 ? 1 : 0;
      orphanCards += c[static_cast<std::size_t>(k)];
    }
    if (kinds == 13 && orphanCards == 14) return true;
  }
  Counts work = c;
  for (std::size_t i = 0; i < 34; ++i) {
    if (work[i] < 2) continue;
    work[i] -= 2;
    const bool ok = Sets(work, 0, 4 - melds);
    work[i] += 2;
    if (ok) return true;
  }
  return false;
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
    if (work[i] >= 4) continue;
    ++work[i];
    if (IsComplete(work, melds)) out.push_back(Card(static_cast<int>(i)));
    --work[i];
  }
  return out;
}

void HandShape::Search(Counts& c, int from, int sets, int partial, bool pair, int maxSets,
                       int& best) {
  while (from < 34 && c[static_cast<std::size_t>(from)] == 0) ++from;
  if (from == 34) {
    const int usable = std::min(partial, maxSets - sets);
    best = std::min(best, 8 - 2 * (sets + 4 - maxSets) - usable - (pair ? 1 : 0));
    return;
  }
  const auto i = static_cast<std::size_t>(from);
  const bool suited = from < 27;
  if (c[i] >= 3) {
    c[i] -= 3;
    Search(c, from, sets + 1, partial, pair, maxSets, best);
    c[i] += 3;
  }
  if (suited && from % 9 <= 6 && c[i + 1] > 0 && c[i + 2] > 0) {
    --c[i], --c[i + 1], --c[i + 2];
    Search(c, from, sets + 1, partial, pair, maxSets, best);
    ++c[i], ++c[i + 1], ++c[i + 2];
  }
  if (c[i] >= 2) {
    c[i] -= 2;
    if (!pair) Search(c, from, sets, partial, true, maxSets, best);
    Search(c, from, sets, partial + 1, pair, maxSets, best);
    c[i] += 2;
  }
  if (suited && from % 9 <= 7 && c[i + 1] > 0) {
    --c[i], --c[i + 1];
    Search(c, from, sets, partial + 1, pair, maxSets, best);
    ++c[i], ++c[i + 1];
  }
  if (suited && from % 9 <= 6 && c[i + 2] > 0) {
    --c[i], --c[i + 2];
    Search(c, from, sets, partial + 1, pair, maxSets, best);
    ++c[i], ++c[i + 2];
  }
  // The card as a loose one.
  --c[i];
  Search(c, from, sets, partial, pair, maxSets, best);
  ++c[i];
}

int HandShape::Shanten(const Counts& c, int melds) {
  Counts work = c;
  int best = 8;
  Search(work, 0, 0, 0, false, 4 - melds, best);
  if (melds == 0) {
    int pairs = 0;
    int kinds = 0;
    for (std::uint8_t n : c) {
      pairs += n >= 2 ? 1 : 0;
      kinds += n > 0 ? 1 : 0;
    }
    best = std::min(best, 6 - pairs + std::max(0, 7 - kinds));
    static constexpr int kOrphans[] = {0, 8, 9, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33};
    int orphanKinds = 0;
    bool orphanPair = false;
    for (int k : kOrphans) {
      orphanKinds += c[static_cast<std::size_t>(k)] > 0 ? 1 : 0;
      orphanPair = orphanPair || c[static_cast<std::size_t>(k)] >= 2;
    }
    best = std::min(best, 13 - orphanKinds - (orphanPair ? 1 : 0));
  }
  return best;
}

}  // namespace mj::server

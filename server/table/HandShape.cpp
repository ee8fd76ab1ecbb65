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

namespace {

// Best partial count per (sets, pair) of one group of cards: a suit, or the honours.
using GroupTable = std::array<std::array<std::int8_t, 2>, 5>;

void GroupSearch(std::array<std::uint8_t, 9>& c, int n, bool suited, int from, int sets,
                 int partial, int pair, GroupTable& t) {
  while (from < n && c[static_cast<std::size_t>(from)] == 0) ++from;
  if (from == n) {
    const int s = std::min(sets, 4);
    auto& best = t[static_cast<std::size_t>(s)][static_cast<std::size_t>(pair)];
    best = static_cast<std::int8_t>(std::max<int>(best, partial));
    return;
  }
  const auto i = static_cast<std::size_t>(from);
  if (c[i] >= 3) {
    c[i] -= 3;
    GroupSearch(c, n, suited, from, sets + 1, partial, pair, t);
    c[i] += 3;
  }
  if (suited && from <= 6 && c[i + 1] > 0 && c[i + 2] > 0) {
    --c[i], --c[i + 1], --c[i + 2];
    GroupSearch(c, n, suited, from, sets + 1, partial, pair, t);
    ++c[i], ++c[i + 1], ++c[i + 2];
  }
  if (c[i] >= 2) {
    c[i] -= 2;
    if (pair == 0) GroupSearch(c, n, suited, from, sets, partial, 1, t);
    GroupSearch(c, n, suited, from, sets, partial + 1, pair, t);
    c[i] += 2;
  }
  if (suited && from <= 7 && c[i + 1] > 0) {
    --c[i], --c[i + 1];
    GroupSearch(c, n, suited, from, sets, partial + 1, pair, t);
    ++c[i], ++c[i + 1];
  }
  if (suited && from <= 6 && c[i + 2] > 0) {
    --c[i], --c[i + 2];
    GroupSearch(c, n, suited, from, sets, partial + 1, pair, t);
    ++c[i], ++c[i + 2];
  }
  --c[i];
  GroupSearch(c, n, suited, from + (c[i] == 0 ? 1 : 0), sets, partial, pair, t);
  ++c[i];
}

}  // namespace

void HandShape::Search(Counts& c, int, int, int, bool, int maxSets, int& best) {
  // Each suit and the honours apart, then the groups merged keeping the most partial sets
  // for every count of sets and pair.
  GroupTable total;
  for (auto& row : total) row = {-1, -1};
  total[0][0] = 0;
  for (int g = 0; g < 4; ++g) {
    std::array<std::uint8_t, 9> group{};
    const int n = g < 3 ? 9 : 7;
    std::copy_n(c.begin() + 9 * g, n, group.begin());
    GroupTable t;
    for (auto& row : t) row = {-1, -1};
    GroupSearch(group, n, g < 3, 0, 0, 0, 0, t);
    GroupTable merged;
    for (auto& row : merged) row = {-1, -1};
    for (int s1 = 0; s1 < 5; ++s1) {
      for (int p1 = 0; p1 < 2; ++p1) {
        const int a = total[static_cast<std::size_t>(s1)][static_cast<std::size_t>(p1)];
        if (a < 0) continue;
        for (int s2 = 0; s1 + s2 < 5; ++s2) {
          for (int p2 = 0; p1 + p2 < 2; ++p2) {
            const int b = t[static_cast<std::size_t>(s2)][static_cast<std::size_t>(p2)];
            if (b < 0) continue;
            auto& m = merged[static_cast<std::size_t>(s1 + s2)][static_cast<std::size_t>(p1 + p2)];
            m = static_cast<std::int8_t>(std::max(static_cast<int>(m), a + b));
          }
        }
      }
    }
    total = merged;
  }
  for (int sets = 0; sets <= maxSets; ++sets) {
    for (int pair = 0; pair < 2; ++pair) {
      const int partial = total[static_cast<std::size_t>(sets)][static_cast<std::size_t>(pair)];
      if (partial < 0) continue;
      const int usable = std::min(partial, maxSets - sets);
      best = std::min(best, 8 - 2 * (sets + 4 - maxSets) - usable - pair);
    }
  }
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

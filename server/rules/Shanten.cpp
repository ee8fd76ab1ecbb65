#include "server/rules/Shanten.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <initializer_list>

#include "protocol/Card.h"

namespace mj::server {

namespace {

// For one suit (or the honours) and each p (pair taken, 0..1) and m (sets, 0..4): the most
// partial sets that go with them, -1 when no decomposition has that p and m.
struct Blocks {
  std::int8_t t[2][5];
};

constexpr Blocks kNone = {{{-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}}};

void Merge(Blocks& into, const Blocks& from, int dp, int dm, int dt) {
  for (int p = 0; p + dp < 2; ++p) {
    for (int m = 0; m + dm < 5; ++m) {
      if (from.t[p][m] < 0) continue;
      const auto t = static_cast<std::int8_t>(std::min(4, from.t[p][m] + dt));
      into.t[p + dp][m + dm] = std::max(into.t[p + dp][m + dm], t);
    }
  }
}

constexpr int Pow5(int n) { return n == 0 ? 1 : 5 * Pow5(n - 1); }

// The memo of one suit's decompositions, keyed by the counts in base 5. A cell packs the ten
// values as t+1 in three bits each, with bit 31 marking it filled. Threads that meet on an
// empty cell both compute the same value, so relaxed atomics suffice.
template <int N, bool Runs>
class SuitMemo {
 public:
  Blocks Get(std::array<std::uint8_t, N>& counts, int key) {
    auto& slot = cells_[static_cast<std::size_t>(key)];
    const std::uint32_t cell = slot.load(std::memory_order_relaxed);
    if (cell != 0) return Unpack(cell);
    const Blocks blocks = Compute(counts, key);
    slot.store(Pack(blocks), std::memory_order_relaxed);
    return blocks;
  }

 private:
  static std::uint32_t Pack(const Blocks& blocks) {
    std::uint32_t cell = 1u << 31;
    for (int p = 0; p < 2; ++p) {
      for (int m = 0; m < 5; ++m) {
        cell |= static_cast<std::uint32_t>(blocks.t[p][m] + 1) << (3 * (p * 5 + m));
      }
    }
    return cell;
  }
  static Blocks Unpack(std::uint32_t cell) {
    Blocks blocks;
    for (int p = 0; p < 2; ++p) {
      for (int m = 0; m < 5; ++m) {
        blocks.t[p][m] = static_cast<std::int8_t>(((cell >> (3 * (p * 5 + m))) & 7) - 1);
      }
    }
    return blocks;
  }

  // The lowest card either stands alone or starts a block: a set, a pair, or a partial set.
  Blocks Compute(std::array<std::uint8_t, N>& c, int key) {
    Blocks result = kNone;
    if (key == 0) {
      result.t[0][0] = 0;
      return result;
    }
    int i = 0;
    while (c[i] == 0) ++i;
    auto take = [&](std::initializer_list<int> offsets, int dp, int dm, int dt) {
      int sub = key;
      for (int o : offsets) {
        --c[i + o];
        sub -= Pow5(i + o);
      }
      Merge(result, Get(c, sub), dp, dm, dt);
      for (int o : offsets) ++c[i + o];
    };
    take({0}, 0, 0, 0);
    if (c[i] >= 2) {
      take({0, 0}, 1, 0, 0);
      take({0, 0}, 0, 0, 1);
    }
    if (c[i] >= 3) take({0, 0, 0}, 0, 1, 0);
    if constexpr (Runs) {
      if (i + 1 < N && c[i + 1] > 0) take({0, 1}, 0, 0, 1);
      if (i + 2 < N && c[i + 2] > 0) {
        take({0, 2}, 0, 0, 1);
        if (c[i + 1] > 0) take({0, 1, 2}, 0, 1, 0);
      }
    }
    return result;
  }

  std::array<std::atomic<std::uint32_t>, Pow5(N)> cells_{};
};

// A cache of a pure function: filled on first use, never cleared, the same for every caller.
constinit SuitMemo<9, true> suitMemo;
constinit SuitMemo<7, false> honourMemo;

template <int N, bool Runs>
Blocks Lookup(SuitMemo<N, Runs>& memo, const std::array<std::uint8_t, 34>& counts, int first) {
  std::array<std::uint8_t, N> part;
  int key = 0;
  for (int i = N - 1; i >= 0; --i) {
    part[i] = std::min<std::uint8_t>(counts[first + i], 4);
    key = key * 5 + part[i];
  }
  return memo.Get(part, key);
}

// The highest m with a decomposition, per p; -1 when none.
void Highest(const Blocks& blocks, int (&top)[2]) {
  for (int p = 0; p < 2; ++p) {
    top[p] = -1;
    for (int m = 0; m < 5; ++m) {
      if (blocks.t[p][m] >= 0) top[p] = m;
    }
  }
}

// Cells below a part's highest m may still be -1 (a suit of 3 identical cards has m = 1 but
// no m = 0 with p = 1), so the loops test each cell; the bounds only keep them short.
Blocks Combine(const Blocks& a, const Blocks& b) {
  Blocks result = kNone;
  int topA[2], topB[2];
  Highest(a, topA);
  Highest(b, topB);
  for (int pa = 0; pa < 2; ++pa) {
    for (int ma = 0; ma <= topA[pa]; ++ma) {
      const int ta = a.t[pa][ma];
      if (ta < 0) continue;
      for (int pb = 0; pa + pb < 2; ++pb) {
        const int mbTop = std::min(topB[pb], 4 - ma);
        for (int mb = 0; mb <= mbTop; ++mb) {
          const int tb = b.t[pb][mb];
          if (tb < 0) continue;
          std::int8_t& cell = result.t[pa + pb][ma + mb];
          cell = std::max<std::int8_t>(cell, static_cast<std::int8_t>(std::min(4, ta + tb)));
        }
      }
    }
  }
  return result;
}

}  // namespace

int Shanten::Normal(const std::array<std::uint8_t, 34>& counts, int sets) {
  const int k = 4 - std::clamp(sets, 0, 4);
  Blocks all = Lookup(suitMemo, counts, 0);
  all = Combine(all, Lookup(suitMemo, counts, 9));
  all = Combine(all, Lookup(suitMemo, counts, 18));
  all = Combine(all, Lookup(honourMemo, counts, 27));
  int best = 0;
  for (int p = 0; p < 2; ++p) {
    for (int m = 0; m <= k; ++m) {
      if (all.t[p][m] < 0) continue;
      best = std::max(best, 2 * m + std::min<int>(all.t[p][m], k - m) + p);
    }
  }
  return 2 * k - best;
}

int Shanten::SevenPairs(const std::array<std::uint8_t, 34>& counts) {
  int pairs = 0;
  int kinds = 0;
  for (std::uint8_t count : counts) {
    if (count >= 1) ++kinds;
    if (count >= 2) ++pairs;
  }
  return 6 - pairs + std::max(0, 7 - kinds);
}

int Shanten::Orphans(const std::array<std::uint8_t, 34>& counts) {
  static constexpr std::array<int, 13> kOrphans = {0, 8, 9, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33};
  int kinds = 0;
  bool pair = false;
  for (int index : kOrphans) {
    if (counts[index] >= 1) ++kinds;
    if (counts[index] >= 2) pair = true;
  }
  return 13 - kinds - (pair ? 1 : 0);
}

int Shanten::Of(const Hand& hand) {
  return Of(hand.Counts(), static_cast<int>(hand.Melds().size()));
}

int Shanten::Of(const std::array<std::uint8_t, 34>& counts, int melds) {
  int best = Normal(counts, melds);
  if (melds == 0) {
    best = std::min(best, SevenPairs(counts));
    best = std::min(best, Orphans(counts));
  }
  return best;
}

}  // namespace mj::server

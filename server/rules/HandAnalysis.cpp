#include "server/rules/HandAnalysis.h"

#include <algorithm>
#include <array>

#include "protocol/Card.h"
#include "server/rules/Shanten.h"

namespace mj::server {

namespace {

using Counts = std::array<std::uint8_t, 34>;

constexpr std::array<int, 13> kOrphans = {0, 8, 9, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33};

// Every split of the counts into sets, lowest card first, appended after the sets in `at`.
// With four of a kind the lowest card can give a pong and a chow; only the pong-first order
// is taken (no pong once a chow started at `chowAt`), so each split comes out once.
void SplitSets(Counts& counts, Reading& reading, int at, std::vector<Reading>& out,
               int chowAt = -1) {
  int i = 0;
  while (i < Card::kKinds && counts[i] == 0) ++i;
  if (i == Card::kKinds) {
    if (at == 4) out.push_back(reading);
    return;
  }
  if (at == 4) return;
  if (counts[i] >= 3 && i != chowAt) {
    counts[i] -= 3;
    reading.sets[at] = {MeldKind::Pong, Card::Code(i), false};
    SplitSets(counts, reading, at + 1, out);
    counts[i] += 3;
  }
  if (i < 27 && i % 9 <= 6 && counts[i + 1] > 0 && counts[i + 2] > 0) {
    --counts[i];
    --counts[i + 1];
    --counts[i + 2];
    reading.sets[at] = {MeldKind::Chow, Card::Code(i), false};
    SplitSets(counts, reading, at + 1, out, i);
    ++counts[i];
    ++counts[i + 1];
    ++counts[i + 2];
  }
}

bool IsThirteenUnrelated(const Counts& counts, std::uint8_t& pair) {
  int pairs = 0;
  for (int i = 0; i < Card::kKinds; ++i) {
    if (counts[i] > 2) return false;
    if (counts[i] == 2) {
      ++pairs;
      pair = Card::Code(i);
    }
  }
  if (pairs != 1) return false;
  // No two kinds of one suit within two numbers of each other, the paired kind included.
  for (int suit = 0; suit < 3; ++suit) {
    int last = -10;
    for (int n = 0; n < 9; ++n) {
      const int index = suit * 9 + n;
      if (counts[index] == 0) continue;
      if (n - last <= 2) return false;
      last = n;
    }
  }
  return true;
}

}  // namespace

bool HandAnalysis::IsComplete(const Hand& hand, bool firstDrawNoClaim) {
  if (hand.Size() != 14) return false;
  if (Shanten::Of(hand) == -1) return true;
  std::uint8_t pair = 0;
  return firstDrawNoClaim && hand.Melds().empty() && IsThirteenUnrelated(hand.Counts(), pair);
}

std::vector<Reading> HandAnalysis::Readings(const Hand& hand, bool firstDrawNoClaim) {
  std::vector<Reading> out;
  if (hand.Size() != 14) return out;
  Counts counts = hand.Counts();
  Reading base;
  int at = 0;
  for (const Meld& meld : hand.Melds()) base.sets[at++] = {meld.kind, meld.card, true};
  for (int i = 0; i < Card::kKinds; ++i) {
    if (counts[i] < 2) continue;
    counts[i] -= 2;
    base.pair = Card::Code(i);
    SplitSets(counts, base, at, out);
    counts[i] += 2;
  }
  if (!hand.Melds().empty()) return out;

  int pairs = 0;
  for (std::uint8_t count : counts) pairs += count == 2 ? 1 : 0;
  if (pairs == 7) {
    Reading reading;
    reading.shape = Reading::Shape::SevenPairs;
    out.push_back(reading);
  }
  if (Shanten::Orphans(counts) == -1) {
    Reading reading;
    reading.shape = Reading::Shape::ThirteenOrphans;
    for (int index : kOrphans) {
      if (counts[index] == 2) reading.pair = Card::Code(index);
    }
    out.push_back(reading);
  }
  std::uint8_t pair = 0;
  if (firstDrawNoClaim && IsThirteenUnrelated(counts, pair)) {
    Reading reading;
    reading.shape = Reading::Shape::ThirteenUnrelated;
    reading.pair = pair;
    out.push_back(reading);
  }
  return out;
}

namespace {

// The kinds that can complete a 13-card hand: a card joins the pair or a pong of its own kind,
// or a chow with a held card next to it, so it is a held kind or one number from one in its
// suit; only the thirteen-orphans shape takes a kind not held, and then an orphan.
std::array<bool, 34> Candidates(const Hand& hand) {
  std::array<bool, 34> candidate{};
  const Counts& counts = hand.Counts();
  for (int i = 0; i < Card::kKinds; ++i) {
    if (counts[i] == 0) continue;
    if (i >= 27) {
      candidate[i] = true;
      continue;
    }
    const int first = i / 9 * 9;
    for (int j = std::max(first, i - 1); j <= std::min(first + 8, i + 1); ++j) candidate[j] = true;
  }
  if (hand.Melds().empty() && Shanten::Orphans(counts) == 0) {
    for (int index : kOrphans) candidate[index] = true;
  }
  return candidate;
}

// The waits of a 13-card hand, or only whether there is one.
std::vector<std::uint8_t> FindWaits(const Hand& hand, bool firstOnly) {
  std::vector<std::uint8_t> waits;
  if (hand.Size() != 13) return waits;
  const std::array<bool, 34> candidate = Candidates(hand);
  Hand trial = hand;
  for (int i = 0; i < Card::kKinds; ++i) {
    const std::uint8_t code = Card::Code(i);
    if (!candidate[i] || !trial.Add(code)) continue;  // out of reach, or all four held
    const bool completes = Shanten::Of(trial) == -1;
    trial.Remove(code);
    if (!completes) continue;
    waits.push_back(code);
    if (firstOnly) break;
  }
  return waits;
}

}  // namespace

std::vector<std::uint8_t> HandAnalysis::Waits(const Hand& hand) { return FindWaits(hand, false); }

bool HandAnalysis::IsReady(const Hand& hand) { return !FindWaits(hand, true).empty(); }

std::vector<std::uint8_t> HandAnalysis::ReadyDiscards(const Hand& hand, const Seen& seen) {
  std::vector<std::uint8_t> discards;
  if (hand.Size() != 14) return discards;
  Hand trial = hand;
  for (int i = 0; i < Card::kKinds; ++i) {
    const std::uint8_t code = Card::Code(i);
    if (!trial.Remove(code)) continue;
    // A shanten of 0 is ready, but only a wait with a copy left to come is worth declaring.
    if (Shanten::Of(trial) == 0) {
      for (std::uint8_t wait : FindWaits(trial, false)) {
        const int out = trial.CountWithMelds(wait) +
                        seen[static_cast<std::size_t>(Card::Index(wait))] + (wait == code ? 1 : 0);
        if (out < Card::kCopies) {
          discards.push_back(code);
          break;
        }
      }
    }
    trial.Add(code);
  }
  return discards;
}

std::vector<std::uint8_t> HandAnalysis::WaitsAfterDiscard(const Hand& hand, std::uint8_t discard) {
  if (hand.Size() != 14) return {};
  Hand rest = hand;
  if (!rest.Remove(discard)) return {};
  return Waits(rest);
}

}  // namespace mj::server

#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "protocol/Card.h"
#include "server/rules/Hand.h"
#include "server/rules/Reading.h"

namespace mj::server {

// Complete hands, waits and ready discards.
class HandAnalysis {
 public:
  // Copies of each kind, by kind index, that a player sees out of play beyond its own cards
  // and melds: both discard pools and the other player's melds.
  using Seen = std::array<std::uint8_t, Card::kKinds>;

  // A 14-card hand of four sets and a pair (melds count as sets), seven distinct pairs,
  // thirteen orphans, or, when firstDrawNoClaim (the player's first draw, no claim yet in the
  // hand), thirteen unrelated: no meld, thirteen kinds, one of them paired, and no two kinds
  // (the paired one included) within two numbers of one suit.
  static bool IsComplete(const Hand& hand, bool firstDrawNoClaim = false);
  // Every reading of a complete hand, in a fixed order; empty when it is not complete.
  static std::vector<Reading> Readings(const Hand& hand, bool firstDrawNoClaim = false);
  // The card codes, ascending, that complete a 13-card hand. A card the hand already holds
  // all four of is no wait: it cannot come.
  static std::vector<std::uint8_t> Waits(const Hand& hand);
  // Waits(hand) is not empty; stops at the first wait.
  static bool IsReady(const Hand& hand);
  // The distinct concealed cards, ascending, whose discard leaves a 14-card hand ready with a
  // live wait: one of whose four copies is neither held nor melded by the hand, nor among the
  // `seen`, nor the discard itself (which joins the pool). Whether the hand may declare
  // (closed hands only) is the table's to decide.
  static std::vector<std::uint8_t> ReadyDiscards(const Hand& hand, const Seen& seen = {});
  // The waits of a 14-card hand once `discard` is gone (what a ready declaration with that
  // discard waits on); empty when the hand holds no concealed `discard`.
  static std::vector<std::uint8_t> WaitsAfterDiscard(const Hand& hand, std::uint8_t discard);
};

}  // namespace mj::server

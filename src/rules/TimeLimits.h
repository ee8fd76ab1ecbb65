#pragma once

#include <cstdint>

namespace mj {

// The time limits of a hand, in milliseconds. The client keeps its own limit on each choice
// and plays the default when it runs out; the server waits for the client's whole limit on an
// answer plus a grace for the link, then plays the same default itself. Both read these, so
// the server never cuts a client short.
class TimeLimits {
 public:
  // The client's limits, each from the moment it offers the choice.
  static constexpr std::int64_t kExchangeMs = 8000;     // marking the cards to exchange
  static constexpr std::int64_t kMenuMs = 10000;        // a turn's or a claim's menu
  static constexpr std::int64_t kPickDiscardMs = 5000;  // the discard of a chow, a pong or a
                                                        // ready declaration
  static constexpr std::int64_t kReadyDrawnMs = 2000;   // a ready hand throwing its draw
  static constexpr std::int64_t kSpecialMs = 10000;     // each reel of the magic choice, the
                                                        // last opportunity
  // What the deal's animation takes before the client opens the exchange.
  static constexpr std::int64_t kDealMs = 7000;

  static constexpr std::int64_t kGraceMs = 5000;

  // The server's limits: the client's whole limit on the answer, plus the grace.
  static constexpr std::int64_t kServerExchangeMs = kDealMs + kExchangeMs + kGraceMs;
  // A turn, and a turn after a donden: the menu, then the discard of a ready declaration.
  static constexpr std::int64_t kServerTurnMs = kMenuMs + kPickDiscardMs + kGraceMs;
  // A claim: the menu, then the discard of a chow or a pong.
  static constexpr std::int64_t kServerClaimMs = kMenuMs + kPickDiscardMs + kGraceMs;
  // The magic choice: the kind's reel, then the card's.
  static constexpr std::int64_t kServerMagicMs = 2 * kSpecialMs + kGraceMs;
  static constexpr std::int64_t kServerOpportunityMs = kSpecialMs + kGraceMs;

  // A client limit as the seconds its frame clock counts.
  static constexpr float Seconds(std::int64_t ms) { return static_cast<float>(ms) / 1000.0f; }
};

}  // namespace mj

#pragma once

#include <cstdint>
#include <vector>

namespace mj::server {

// What the table knows about a win beyond the cards, filled by the table engine.
struct WinContext {
  std::uint8_t winningCard = 0;  // the card won on, drawn or discarded; it is in the hand
  bool selfDrawn = false;        // won on an own draw (also the last-opportunity win)
  bool ready = false;            // the winner has declared ready
  bool doubleReady = false;      // ... with its first discard, before any claim
  bool oneShot = false;          // within one turn of each player after it, no claim between
  bool robbedKong = false;       // won on the card of the other player's added kong
  bool kongReplacement = false;  // won on a kong's replacement draw
  bool lastDiscard = false;      // won on the last discard
  bool lastDraw = false;         // won on the last draw, or the last-opportunity win
  bool firstDraw = false;        // the winner's first draw, and no claim yet in the hand
  bool dealer = false;           // the winner is the dealer
  // The shown treasure indicators that count for this winner (the upper ones, and the lower
  // ones when it had declared ready); each scores the cards it points at.
  std::vector<std::uint8_t> indicators{};
};

}  // namespace mj::server

#pragma once

#include <cstdint>
#include <vector>

#include "protocol/CheckMJ13Data.h"
#include "rules/MJ13TwoClient.h"
#include "server/rules/Hand.h"

namespace mj::server {

// One side of the table: the cards as the client's hand model holds them, changed by the same
// hand-model operations the client plays ahead of the server (so both lay the cards out
// alike), its discards on show and its marks.
class TableSeat : public MJ13TwoClient {
 public:
  std::vector<std::uint8_t> pool;  // discards on show, claimed ones taken away
  bool ready = false;
  bool doubleReady = false;

  // These stay with the person through a donden exchange.
  int dondens = 0;
  bool magicUsed = false;

  // No chow, pong or exposed kong.
  bool Closed() const;
  int Melds() const { return EPGListid; }
  // The concealed cards with the drawn card, and the melds; `extra` (a discard or a card
  // offered) joins them in place of the drawn card when not 0.
  Hand Cards14(std::uint8_t extra = 0) const;
  // The hand without the drawn card: the 13 cards between turns.
  Hand Cards13() const;
  int CountInHand(std::uint8_t card) const;
  bool Holds(std::uint8_t card) const {
    return card != 0 && (card == PickCard || CountInHand(card) > 0);
  }
  bool HasPong(std::uint8_t card) const;
  // Discards the drawn card or a hand card (the drawn card then joins the hand): the slot it
  // left, 13 for the drawn card, or -1 when the card is not there.
  int Discard(std::uint8_t card);
  // The claims and kongs of an offer, as the client lays them down.
  void Chow(const CheckMJ13Data& offer, std::uint8_t option);
  void Pong(std::uint8_t card);
  void Kong(const CheckMJ13Data& offer, std::uint8_t option);
  // Turns the exposed kong of `card` back into the pong it was added to; false when there is
  // none.
  bool TakeBackAddedKong(std::uint8_t card);
};

}  // namespace mj::server

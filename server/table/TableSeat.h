#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "server/table/HandShape.h"

namespace mj::server {

// One side of the table: the cards in the client's hand-model layout (13 slots sorted with
// the empty ones first, the drawn card apart, melds as the client lays them out), its
// discards on show and its marks.
class TableSeat {
 public:
  enum MeldKind : std::uint8_t { CHOW = 1, PONG = 2, CONCEALED_KONG = 3, EXPOSED_KONG = 4 };

  std::array<std::uint8_t, 13> hand{};
  std::uint8_t pick = 0;
  std::array<std::uint8_t, 16> epgCards{};
  std::array<std::uint8_t, 4> epgList{};
  std::uint8_t epgCardid = 0;
  std::uint8_t epgListid = 0;
  std::vector<std::uint8_t> pool;  // discards on show, claimed ones taken away
  bool ready = false;
  bool doubleReady = false;
  int readyDiscards = -1;  // discards of either player since the declaration, for one-shot

  // These stay with the person through a donden exchange.
  int dondens = 0;
  bool magicUsed = false;

  void Sort();
  bool Closed() const;  // no chow, pong or exposed kong
  int Melds() const { return epgListid; }
  // The concealed hand with the drawn card.
  HandShape::Counts Concealed() const;
  HandShape::Counts ConcealedWith(std::uint8_t card) const;
  int CountInHand(std::uint8_t card) const;
  // Removes one copy from the 13 slots; the slot index it left, or -1.
  int TakeFromHand(std::uint8_t card);
  void PutInHand(std::uint8_t card);  // into the first empty slot, then sorted
  // Discards the drawn card or a hand card (the drawn card then joins the hand). The slot it
  // left (13 for the drawn card), or -1 when the card is not there.
  int Discard(std::uint8_t card);
  void AddMeld(MeldKind kind, std::array<std::uint8_t, 4> cards);
  // Turns the pong of `card` into an exposed kong in place.
  bool AddToPong(std::uint8_t card);
  bool HasPong(std::uint8_t card) const;
  std::vector<std::uint8_t> AllCards() const;  // hand, drawn card and melds
};

}  // namespace mj::server

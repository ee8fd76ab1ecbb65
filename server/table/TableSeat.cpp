/*
 * Moves a seat's cards between the 13 slots, the drawn card and the melds. Zero marks an empty
 * slot and sorting keeps the empties in front, so changes to the hand end in Sort. Melds lie end
 * to end in epgCards with their kinds in epgList, so finding one means walking from the first. The
 * meld methods leave hand and pick alone; taking those cards out is a separate call.
 */
#include "server/table/TableSeat.h"

#include <algorithm>

namespace mj::server {

void TableSeat::Sort() { std::sort(hand.begin(), hand.end()); }

bool TableSeat::Closed() const {
  for (std::uint8_t i = 0; i < epgListid; ++i) {
    if (epgList[i] != CONCEALED_KONG) return false;
  }
  return true;
}

HandShape::Counts TableSeat::Concealed() const {
  HandShape::Counts c = HandShape::CountOf(hand);
  const int i = HandShape::Index(pick);
  if (i >= 0) ++c[static_cast<std::size_t>(i)];
  return c;
}

HandShape::Counts TableSeat::ConcealedWith(std::uint8_t card) const {
  HandShape::Counts c = HandShape::CountOf(hand);
  const int i = HandShape::Index(card);
  if (i >= 0) ++c[static_cast<std::size_t>(i)];
  return c;
}

int TableSeat::CountInHand(std::uint8_t card) const {
  return static_cast<int>(std::count(hand.begin(), hand.end(), card));
}

int TableSeat::TakeFromHand(std::uint8_t card) {
  if (card == 0) return -1;
  const auto it = std::find(hand.begin(), hand.end(), card);
  if (it == hand.end()) return -1;
  // The slot is taken before sorting, which moves the new zero to the front and shifts the cards
  // before it.
  const int slot = static_cast<int>(it - hand.begin());
  *it = 0;
  Sort();
  return slot;
}

void TableSeat::PutInHand(std::uint8_t card) {
  const auto it = std::find(hand.begin(), hand.end(), 0);
  if (it != hand.end()) *it = card;
  Sort();
}

int TableSeat::Discard(std::uint8_t card) {
  if (card == 0) return -1;
  // The drawn card goes first: if the hand holds an equal card, the result is still 13 and the
  // hand is untouched.
  if (card == pick) {
    pick = 0;
    return 13;
  }
  const auto it = std::find(hand.begin(), hand.end(), card);
  if (it == hand.end()) return -1;
  // The drawn card fills the freed slot; without one, the zero written there leaves it empty.
  const int slot = static_cast<int>(it - hand.begin());
  *it = pick;
  pick = 0;
  Sort();
  return slot;
}

void TableSeat::AddMeld(MeldKind kind, std::array<std::uint8_t, 4> cards) {
  const int n = (kind == CHOW || kind == PONG) ? 3 : 4;
  for (int k = 0; k < n; ++k) epgCards[epgCardid + static_cast<std::size_t>(k)] = cards[k];
  epgCardid = static_cast<std::uint8_t>(epgCardid + n);
  epgList[epgListid++] = kind;
}

bool TableSeat::HasPong(std::uint8_t card) const {
  std::size_t p = 0;
  for (std::uint8_t j = 0; j < epgListid; ++j) {
    if (epgList[j] == PONG && epgCards[p] == card) return true;
    p += (epgList[j] == CHOW || epgList[j] == PONG) ? 3 : 4;
  }
  return false;
}

bool TableSeat::AddToPong(std::uint8_t card) {
  std::size_t p = 0;
  for (std::uint8_t j = 0; j < epgListid; ++j) {
    if (epgList[j] == PONG && epgCards[p] == card) {
      // Copies from the end down so no card is overwritten before it has moved. With 1 2 3 5 5 5
      // and card 5, p is 3: the fives move up one place while index 3 keeps its own, giving four.
      for (std::size_t k = epgCardid; k > p; --k) epgCards[k] = epgCards[k - 1];
      epgList[j] = EXPOSED_KONG;
      ++epgCardid;
      return true;
    }
    p += (epgList[j] == CHOW || epgList[j] == PONG) ? 3 : 4;
  }
  return false;
}

std::vector<std::uint8_t> TableSeat::AllCards() const {
  std::vector<std::uint8_t> out;
  for (std::uint8_t c : hand) {
    if (c != 0) out.push_back(c);
  }
  if (pick != 0) out.push_back(pick);
  for (std::uint8_t k = 0; k < epgCardid; ++k) out.push_back(epgCards[k]);
  return out;
}

}  // namespace mj::server

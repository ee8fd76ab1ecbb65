/*
 * Makes one viewer's copy of a seat's cards by replacing hidden hand and drawn cards with a
 * face-down code; the other fields pass through as copied.
 */
#include "server/table/TableView.h"

namespace mj::server {

std::uint8_t TableView::Card(int viewer, int owner, std::uint8_t card) const {
  if (card == 0 || viewer == owner || opened_) return card;
  return kHiddenCard;
}

MJ13CardData TableView::Cards(int viewer, int owner) const {
  MJ13CardData cards = seats_[static_cast<std::size_t>(owner)].Cards();
  for (std::uint8_t& card : cards.HandCards) card = Card(viewer, owner, card);
  cards.PickCard = Card(viewer, owner, cards.PickCard);
  return cards;
}

}  // namespace mj::server

/*
 * Carries out a seat's card moves on its packed hand and melds, and builds Hand values from them
 * for the rules. Chow and Kong load the offer's options before they act, as the functions they
 * call receive just an index.
 */
#include "server/table/TableSeat.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "rules/PackedMelds.h"

namespace mj::server {

// No melds at all counts as closed, and so do concealed kongs.
bool TableSeat::Closed() const {
  for (const PackedMelds::Meld& meld : PackedMelds(*this)) {
    if (meld.kind != CONCEALED_KONG) return false;
  }
  return true;
}

Hand TableSeat::Cards14(std::uint8_t extra) const {
  // The seat's own cards always make a hand; a broken layout would be the table's own fault.
  auto hand = Hand::FromModel(HandCards, extra != 0 ? extra : PickCard, EPGCards, EPGList);
  return hand ? *hand : Hand{};
}

Hand TableSeat::Cards13() const {
  auto hand = Hand::FromModel(HandCards, 0, EPGCards, EPGList);
  return hand ? *hand : Hand{};
}

int TableSeat::CountInHand(std::uint8_t card) const {
  return static_cast<int>(std::count(HandCards.begin(), HandCards.end(), card));
}

bool TableSeat::HasPong(std::uint8_t card) const {
  return PackedMelds(*this).Find(PONG, card).has_value();
}

int TableSeat::Discard(std::uint8_t card) {
  if (card == 0) return -1;
  // 13 stands for the drawn card, which goes first: with PickCard 5 and another 5 in HandCards,
  // the result is 13.
  int slot = 13;
  if (card != PickCard) {
    const auto it = std::find(HandCards.begin(), HandCards.end(), card);
    if (it == HandCards.end()) return -1;
    slot = static_cast<int>(it - HandCards.begin());
  }
  GiveUp(card);
  return slot;
}

void TableSeat::Chow(const CheckMJ13Data& offer, std::uint8_t option) {
  TakeOptions(offer);
  EatFunction(option);
}

void TableSeat::Pong(std::uint8_t card) { PongFunction(card); }

void TableSeat::Kong(const CheckMJ13Data& offer, std::uint8_t option) {
  TakeOptions(offer);
  GangFunction(option);
}

bool TableSeat::TakeBackAddedKong(std::uint8_t card) {
  const std::optional<PackedMelds::Meld> kong = PackedMelds(*this).Find(EXPOSED_KONG, card);
  if (!kong) return false;
  // The kong's fourth card out, the melds after it closing up.
  for (std::size_t k = kong->at + 3; k + 1 < EPGCards.size(); ++k) EPGCards[k] = EPGCards[k + 1];
  // With a kong at 3 its cards fill 3 to 6; the loop moves 7 onto 6 and so on, leaving the last
  // cell a duplicate to clear.
  EPGCards.back() = 0;
  --EPGCardid;
  EPGList[kong->index] = PONG;
  return true;
}

}  // namespace mj::server

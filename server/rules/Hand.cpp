/*
 * Builds and changes a hand while keeping its limits: at most 14 cards with a meld counted as
 * three, four melds, and four copies of a kind. Both factories start from an empty hand and go
 * through AddMeld and Add, so the limits are checked in one place. Melds go in first, and the
 * concealed cards are then checked against them.
 */
#include "server/rules/Hand.h"

#include <algorithm>
#include <string>

#include "protocol/Card.h"
#include "rules/PackedMelds.h"

namespace mj::server {

namespace {

Error Refusal(std::string what) { return Error("hand refused: " + what); }

}  // namespace

Result<Hand> Hand::FromCards(std::span<const std::uint8_t> concealed, std::span<const Meld> melds) {
  Hand hand;
  for (const Meld& meld : melds) {
    if (!hand.AddMeld(meld)) return Refusal("bad meld");
  }
  for (std::uint8_t code : concealed) {
    if (!hand.Add(code)) return Refusal("bad card " + std::to_string(code));
  }
  return hand;
}

Result<Hand> Hand::FromModel(std::span<const std::uint8_t, 13> handCards, std::uint8_t pickCard,
                             std::span<const std::uint8_t, 16> epgCards,
                             std::span<const std::uint8_t, 4> epgList) {
  // Built in place: the table and the bots make hands from the model on every choice.
  Hand hand;
  const PackedMelds packed(epgCards, epgList);
  if (!packed.Whole()) return Refusal("bad meld kind");
  for (const PackedMelds::Meld& m : packed) {
    const std::size_t at = m.at;
    Meld meld{static_cast<MeldKind>(m.kind), epgCards[at]};
    if (meld.kind == MeldKind::Chow) {
      // Stored as [claimed, first, second]: the run's lowest card may be any of them.
      std::array<std::uint8_t, 3> run = {epgCards[at], epgCards[at + 1], epgCards[at + 2]};
      // A chow stored as 4, 3, 5 of a suit sorts to 3, 4, 5 and is kept by its lowest card, 3.
      // Only consecutive codes are tested here; AddMeld refuses honours and a start above 7.
      std::sort(run.begin(), run.end());
      if (run[1] != run[0] + 1 || run[2] != run[0] + 2) return Refusal("meld is no run");
      meld.card = run[0];
    } else {
      for (std::size_t i = 1; i < m.width; ++i) {
        if (epgCards[at + i] != meld.card) return Refusal("meld cards differ");
      }
    }
    if (!hand.AddMeld(meld)) return Refusal("bad meld");
  }
  for (std::uint8_t code : handCards) {
    if (code != 0 && !hand.Add(code)) return Refusal("bad card " + std::to_string(code));
  }
  if (pickCard != 0 && !hand.Add(pickCard)) return Refusal("bad card " + std::to_string(pickCard));
  return hand;
}

int Hand::Count(std::uint8_t code) const {
  return Card::IsValid(code) ? counts_[Card::Index(code)] : 0;
}

int Hand::CountWithMelds(std::uint8_t code) const {
  if (!Card::IsValid(code)) return 0;
  int count = counts_[Card::Index(code)];
  for (const Meld& meld : Melds()) {
    if (meld.kind == MeldKind::Chow) {
      if (Card::Suit(code) == Card::Suit(meld.card) && code >= meld.card && code <= meld.card + 2)
        ++count;
    } else if (meld.card == code) {
      // A kong counts as four copies here, though Size counts it as three cards.
      count += meld.IsKong() ? 4 : 3;
    }
  }
  return count;
}

bool Hand::IsClosed() const {
  for (const Meld& meld : Melds()) {
    if (meld.IsClaimed()) return false;
  }
  return true;
}

std::vector<std::uint8_t> Hand::Concealed() const {
  std::vector<std::uint8_t> cards;
  cards.reserve(concealed_);
  for (int i = 0; i < Card::kKinds; ++i) {
    for (int n = 0; n < counts_[i]; ++n) cards.push_back(Card::Code(i));
  }
  return cards;
}

bool Hand::Add(std::uint8_t code) {
  // All checks come before the first change, so a refused card leaves the hand as it was.
  if (!Card::IsValid(code) || Size() >= 14 || CountWithMelds(code) >= 4) return false;
  ++counts_[Card::Index(code)];
  ++concealed_;
  return true;
}

bool Hand::Remove(std::uint8_t code) {
  // Only concealed copies can go; cards in melds stay. An invalid code counts as 0 and so never
  // reaches the index.
  if (Count(code) == 0) return false;
  --counts_[Card::Index(code)];
  --concealed_;
  return true;
}

// The concealed counts are left alone, so cards that move from the hand into a meld must be
// removed first, or they count twice.
bool Hand::AddMeld(Meld meld) {
  if (meldCount_ >= melds_.size() || !Card::IsValid(meld.card) || Size() + 3 > 14) return false;
  if (meld.kind == MeldKind::Chow) {
    // The highest run starts at 7 and takes 7, 8 and 9.
    if (Card::IsHonour(meld.card) || Card::Number(meld.card) > 7) return false;
    for (int i = 0; i < 3; ++i) {
      if (CountWithMelds(static_cast<std::uint8_t>(meld.card + i)) >= 4) return false;
    }
  } else {
    const int need = meld.IsKong() ? 4 : 3;
    // A pong fits beside one other copy (1 + 3 = 4) but not two; a kong needs all four free.
    if (CountWithMelds(meld.card) + need > 4) return false;
    // FromModel casts a stored number to MeldKind, so a value outside the known kinds has to be
    // refused here.
    if (meld.kind != MeldKind::Pong && meld.kind != MeldKind::ConcealedKong &&
        meld.kind != MeldKind::ExposedKong)
      return false;
  }
  melds_[meldCount_++] = meld;
  return true;
}

}  // namespace mj::server

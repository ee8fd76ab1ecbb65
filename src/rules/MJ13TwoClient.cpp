/*
 * Applies a player's chows, pongs, kongs and discards to a local copy of the hand. TakeSide loads
 * the cards and TakeOptions the claim options, which EatFunction and GangFunction later pick from
 * by number. A claim sets used hand slots to 0, adds or extends a meld in the packed arrays and
 * sorts again, which moves the empty slots to the front. EPGListid and EPGCardid must advance
 * together with the arrays, since the next claim writes where they point.
 */
#include "rules/MJ13TwoClient.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "protocol/Card.h"

namespace mj {

namespace {

constexpr int kMaxMelds = static_cast<int>(PackedMelds::kMaxMelds);
constexpr int kMaxMeldCards = static_cast<int>(PackedMelds::kMaxCards);

}  // namespace

void MJ13TwoClient::SortCards() { std::sort(HandCards.begin(), HandCards.end()); }

void MJ13TwoClient::TakeSide(const DondenMJ13Data::Player& side) {
  Cards() = side.Cards();
  TingMarkFlg = side.TingMarkFlg;
  PoolCards = side.PoolCards;
  PoolAddidx = std::min<std::uint8_t>(side.PoolAddidx, static_cast<std::uint8_t>(PoolCards.size()));
}

// Chow and kong options are kept separately: a check offering only kongs replaces the kong fields
// and leaves the earlier chow options in place.
void MJ13TwoClient::TakeOptions(const CheckMJ13Data& check) {
  if (check.EatCount != 0) {
    EatValue = check.EatValue;
    eatCard = check.OutCard;
    eatCount = check.EatCount;
  }
  if (check.GangCount != 0) {
    gangCount = check.GangCount;
    GangValue = check.GangValue;
    GangKind = check.GangKind;
    MGang = check.MGang;
  }
}

// Both limits must hold. After three kongs 12 elements are used, and a fourth kong needs 12 + 4 =
// 16, which just fits.
bool MJ13TwoClient::HasRoomFor(int elements) const {
  return EPGListid < kMaxMelds && EPGCardid + elements <= kMaxMeldCards;
}

// Checks no bounds itself, so callers must have passed HasRoomFor first.
void MJ13TwoClient::AppendMeld(MeldKind kind, std::uint8_t card, int count) {
  for (int i = 0; i < count; ++i) EPGCards[EPGCardid + i] = card;
  EPGCardid = static_cast<std::uint8_t>(EPGCardid + count);
  EPGList[EPGListid] = kind;
  ++EPGListid;
}

void MJ13TwoClient::EatFunction(std::uint8_t no) {
  if (no > 2 || !HasRoomFor(3)) return;
  // Option 1, for example, reads EatValue[2] and EatValue[3].
  const std::uint8_t first = EatValue[2 * no];
  const std::uint8_t second = EatValue[2 * no + 1];
  EPGCards[EPGCardid] = eatCard;
  EPGCards[EPGCardid + 1] = first;
  EPGCards[EPGCardid + 2] = second;
  // Each completing card empties only the first slot that holds it.
  for (std::uint8_t want : {first, second}) {
    auto it = std::find(HandCards.begin(), HandCards.end(), want);
    if (it != HandCards.end()) *it = 0;
  }
  EPGList[EPGListid] = CHOW;
  ++EPGListid;
  EPGCardid = static_cast<std::uint8_t>(EPGCardid + 3);
  SortCards();
}

void MJ13TwoClient::PongFunction(std::uint8_t card) {
  if (!HasRoomFor(3)) return;
  // Only two copies leave the hand because the third is the claimed discard. Zeroing the first
  // lets the next search reach the second.
  for (int n = 0; n < 2; ++n) {
    auto it = std::find(HandCards.begin(), HandCards.end(), card);
    if (it == HandCards.end()) break;
    *it = 0;
  }
  AppendMeld(PONG, card, 3);
  SortCards();
}

void MJ13TwoClient::GangFunction(std::uint8_t no) {
  // Looser than HasRoomFor, because turning a pong into a kong adds a card but no meld and must
  // still work with four melds. The paths that append a meld check their own room.
  if (no > 3 || EPGListid > kMaxMelds || EPGCardid > kMaxMeldCards) return;
  if (MGang[no] == 1) {
    // Worked on a copy: a layout that would run past the meld arrays leaves the model as it was.
    MJ13TwoClient next = *this;
    if (!next.ExposedKong(no)) return;
    *this = next;
  } else if (MGang[no] == 0) {
    if (!HasRoomFor(4)) return;
    ConcealedKong(GangValue[no]);
  }
  SortCards();
}

// May return false after changing some melds, so GangFunction runs it on a copy and keeps that
// only on success.
bool MJ13TwoClient::ExposedKong(std::uint8_t no) {
  const std::uint8_t v = GangValue[no];
  bool converted = false;
  // Every pong of v becomes a kong in place, its fourth card pushing the later melds on.
  while (const std::optional<PackedMelds::Meld> pong = PackedMelds(*this).Find(PONG, v)) {
    if (EPGCardid >= kMaxMeldCards) return false;
    // Shifting from the end duplicates the pong's first card: 5 5 5 7 8 9 with the pong at 0
    // becomes 5 5 5 5 7 8 9.
    for (std::size_t k = EPGCardid; k > pong->at; --k) EPGCards[k] = EPGCards[k - 1];
    // The changed kind also ends the loop, as Find no longer matches this meld.
    EPGList[pong->index] = EXPOSED_KONG;
    ++EPGCardid;
    converted = true;
  }
  switch (GangKind[no]) {
    case 2:
      PickCard = 0;  // the drawn card is the fourth
      break;
    case 3: {
      // The fourth card comes from the hand, and the drawn card takes over its slot.
      auto it = std::find(HandCards.begin(), HandCards.end(), v);
      if (it != HandCards.end()) {
        *it = PickCard;
        PickCard = 0;
      }
      break;
    }
    default:
      // A claimed discard makes a new meld, unless the loop above already used it to extend a
      // pong.
      if (GangKind[no] == 1 && !converted) {
        if (!HasRoomFor(4)) return false;
        std::replace(HandCards.begin(), HandCards.end(), v, std::uint8_t{0});
        AppendMeld(EXPOSED_KONG, v, 4);
      }
      break;
  }
  return true;
}

// If v was drawn, its three hand copies go. If all four were in the hand, four slots empty and the
// drawn card refills one, so three end up empty either way.
void MJ13TwoClient::ConcealedKong(std::uint8_t v) {
  std::replace(HandCards.begin(), HandCards.end(), v, std::uint8_t{0});
  if (PickCard != v) {
    auto it = std::find(HandCards.begin(), HandCards.end(), std::uint8_t{0});
    if (it != HandCards.end()) *it = PickCard;
  }
  PickCard = 0;
  AppendMeld(CONCEALED_KONG, v, 4);
}

// The drawn card is tried first, so when the hand holds the same card the hand stays untouched.
// Otherwise the slot takes PickCard, which leaves it empty when nothing was drawn.
bool MJ13TwoClient::GiveUp(std::uint8_t card) {
  if (card == PickCard) {
    PickCard = 0;
    return true;
  }
  if (!Card::IsValid(card)) return false;
  auto it = std::find(HandCards.begin(), HandCards.end(), card);
  if (it == HandCards.end()) return false;
  *it = PickCard;  // the drawn card takes the discarded card's place
  PickCard = 0;
  SortCards();
  return true;
}

std::uint8_t MJ13TwoClient::SelectGarbageCard() const {
  if (TingMarkFlg != 0 && PickCard != 0) return PickCard;

  std::array<std::uint8_t, 14> list{};
  std::copy(HandCards.begin(), HandCards.end(), list.begin());
  // The drawn card competes with the hand's cards on equal terms.
  list[13] = PickCard;
  std::sort(list.begin(), list.end());

  // True when the card at position at is a real card whose code plus offset is x.
  auto related = [&list](int at, int offset, int x) {
    return list[at] != 0 && list[at] + offset == x;
  };

  std::uint8_t best = 255;
  std::size_t bestPos = 0;
  for (int i = 0; i < 14; ++i) {
    const int x = list[i];
    int score = 255;
    if (x != 0) {
      score = 0;
      // Neighbours by position in the sorted list, not by value: a 9 and the next suit's 1
      // two places apart count as two apart.
      if (!Card::IsHonour(static_cast<std::uint8_t>(x))) {
        if (i >= 2 && i <= 13 && i != 12) score += related(i - 2, 2, x);
        if (i >= 1) score += related(i - 1, 1, x);
        if (i <= 12) score += related(i + 1, -1, x);
        if (i <= 11 && i != 1) score += related(i + 2, -2, x);
      }
      // The count includes the card itself, so a lone card scores 1, while the 4 in a sorted 3 4 5
      // scores 3.
      score += static_cast<int>(std::count(list.begin(), list.end(), list[i]));
    }
    // Strictly less, so a tie goes to the lowest code. Empty slots keep 255 and are not chosen;
    // with no cards, bestPos stays 0 and the result is 0.
    if (score < best) {
      best = static_cast<std::uint8_t>(score);
      bestPos = static_cast<std::size_t>(i);
    }
  }
  return list[bestPos];
}

}  // namespace mj

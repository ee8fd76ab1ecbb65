/*
 * Plays single moves on a two-player hand model and compares the whole model with the expected one
 * afterwards. Model builds a position from a hand, a drawn card and the open melds; each test then
 * calls one operation and checks what left the hand, what joined the melds and what stayed put.
 * Moves that can't be made must leave the model exactly as it was. The last test checks which card
 * is suggested for discarding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "rules/MJ13TwoClient.h"

namespace mj {
namespace {

using Cards = std::vector<std::uint8_t>;

// A sorted 13-slot hand with empty slots in front.
std::array<std::uint8_t, 13> Hand(Cards cards) {
  // Takes at most 13 cards; with more, the unsigned 13 - size would wrap and the copy would start
  // outside the array. The cards {1, 2, 3} give ten zeros followed by 1, 2, 3, and the input order
  // doesn't matter because of the sort.
  std::array<std::uint8_t, 13> h{};
  std::copy(cards.begin(), cards.end(), h.begin() + (13 - cards.size()));
  std::sort(h.begin(), h.end());
  return h;
}

// Fills from the front and leaves zeros behind, the opposite of Hand, because melds are appended
// at the end. The list must not be longer than N.
template <std::size_t N>
std::array<std::uint8_t, N> Arr(Cards cards) {
  std::array<std::uint8_t, N> a{};
  std::copy(cards.begin(), cards.end(), a.begin());
  return a;
}

// The cards of all melds run on in one list, with one kind per meld. In the cases below 1 is a
// chow, 2 a pong, 3 a concealed kong and 4 an exposed one. The first two take three cards and the
// kongs four, so the kinds tell where each meld begins.
struct Melds {
  Cards cards;
  Cards kinds;
};

MJ13TwoClient Model(Cards hand, std::uint8_t pick, Melds melds = {}) {
  MJ13TwoClient m;
  m.HandCards = Hand(std::move(hand));
  m.PickCard = pick;
  m.EPGCards = Arr<16>(melds.cards);
  m.EPGList = Arr<4>(melds.kinds);
  // EPGCardid counts the meld cards in use and EPGListid the melds. Two melds of three cards give
  // 6 and 2, which are also the places where the next meld is written.
  m.EPGCardid = static_cast<std::uint8_t>(melds.cards.size());
  m.EPGListid = static_cast<std::uint8_t>(melds.kinds.size());
  return m;
}

TEST(GiveUp, DiscardsFromTheDrawnCardOrTheHand) {
  const Cards hand = {1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 31, 35, 37};
  // A card equal to the drawn one is thrown from there first. Throwing 12 from the hand with 5
  // drawn puts the 5 in its slot, sorts the hand and clears the draw. Card 0 succeeds only when
  // nothing is drawn; empty slots in the hand also hold 0 but must not match as cards.
  struct {
    const char* name;
    MJ13TwoClient before;
    std::uint8_t card;
    bool ok;
    MJ13TwoClient after;
  } cases[] = {
      {"the drawn card", Model(hand, 5), 5, true, Model(hand, 0)},
      {"nothing drawn, nothing thrown", Model(hand, 0), 0, true, Model(hand, 0)},
      {"a hand card, the drawn card takes its place", Model(hand, 5), 12, true,
       Model({1, 2, 3, 5, 11, 13, 21, 22, 23, 31, 31, 35, 37}, 0)},
      {"a hand card with nothing drawn leaves a gap in front", Model(hand, 0), 37, true,
       Model({1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 31, 35}, 0)},
      {"only the first of two", Model(hand, 0), 31, true,
       Model({1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 35, 37}, 0)},
      {"neither drawn nor held", Model(hand, 5), 7, false, Model(hand, 5)},
      {"0 is no card when something is drawn", Model({1, 2, 3}, 5), 0, false, Model({1, 2, 3}, 5)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The call changes the case's own model, which is why the loop takes a non-const reference and
    // the next line compares before with after.
    EXPECT_EQ(c.before.GiveUp(c.card), c.ok);
    EXPECT_EQ(c.before, c.after);
  }
}

TEST(GiveUp, RefusesBytesThatAreNoCardEvenWhenHeld) {
  for (std::uint8_t card : {10, 20, 30, 38}) {
    // These bytes are placed in the hand on purpose, so the refusal can't come from a failed
    // search.
    MJ13TwoClient m = Model({1, 10, 20, 30, 38}, 0);
    const MJ13TwoClient before = m;
    EXPECT_FALSE(m.GiveUp(card)) << int{card};
    EXPECT_EQ(m, before);
  }
}

TEST(Claims, ChowUsesTheChosenPairAndEmptiesOneSlotPerCard) {
  MJ13TwoClient m = Model({2, 2, 3, 3, 5, 9, 9, 11, 12, 13, 21, 21, 21}, 7);
  m.eatCard = 4;
  // The six bytes are three pairs, one for each option. Option 1 is {2, 3}, and with the claimed 4
  // in front the meld becomes {4, 2, 3}. The hand holds two of each, so one 2 and one 3 must
  // remain.
  m.EatValue = {5, 6, 2, 3, 3, 5};
  m.EatFunction(1);

  MJ13TwoClient want = Model({2, 3, 5, 9, 9, 11, 12, 13, 21, 21, 21}, 7, {{4, 2, 3}, {1}});
  // The claim leaves its inputs in the model, so the expected model needs the same eatCard and
  // EatValue to compare equal.
  want.eatCard = 4;
  want.EatValue = m.EatValue;
  EXPECT_EQ(m, want);
}

// Two 5s leave the hand and the claimed card is the third. The meld goes behind the existing {7,
// 8, 9}, and the third 5 held stays in the hand.
TEST(Claims, PongTakesExactlyTwoOfThree) {
  MJ13TwoClient m = Model({1, 5, 5, 5, 9, 11, 12, 13, 21, 22, 23, 31, 33}, 0, {{7, 8, 9}, {1}});
  m.PongFunction(5);
  EXPECT_EQ(m, Model({1, 5, 9, 11, 12, 13, 21, 22, 23, 31, 33}, 0, {{7, 8, 9, 5, 5, 5}, {1, 2}}));
}

// The three bytes describe one kong option. In the cases kind 0 goes with a concealed kong, 1 with
// the opponent's discard, 2 with adding the drawn card and 3 with adding from the hand. An exposed
// value other than 0 or 1 does nothing.
struct KongCase {
  const char* name;
  MJ13TwoClient before;
  std::uint8_t value, kind, exposed;
  MJ13TwoClient after;
};

TEST(Claims, KongCases) {
  // Converting a pong inserts the fourth card right behind its three. In the first case the 5 goes
  // in at index 3, the six cards after it move up one, the count goes from 9 to 10 and kind 2
  // becomes 4. When the walk goes on, the next meld therefore starts one place later than before.
  const KongCase cases[] = {
      {"added with the drawn card to the first of three melds moves the others up",
       Model({1, 2, 3, 31}, 5, {{5, 5, 5, 11, 12, 13, 21, 21, 21}, {2, 1, 2}}), 5, 2, 1,
       Model({1, 2, 3, 31}, 0, {{5, 5, 5, 5, 11, 12, 13, 21, 21, 21}, {4, 1, 2}})},
      {"added from the hand without the card still converts, keeps the drawn card",
       Model({1, 2, 3, 31}, 9, {{11, 12, 13, 7, 7, 7}, {1, 2}}), 7, 3, 1,
       Model({1, 2, 3, 31}, 9, {{11, 12, 13, 7, 7, 7, 7}, {1, 4}})},
      {"added from the hand: the drawn card takes the kong card's slot",
       Model({1, 7, 22, 31}, 9, {{7, 7, 7}, {2}}), 7, 3, 1,
       Model({1, 9, 22, 31}, 0, {{7, 7, 7, 7}, {4}})},
      {"on the opponent's discard appends a kong of the three held",
       Model({1, 8, 8, 8, 12, 31, 33}, 0, {{5, 5, 5}, {2}}), 8, 1, 1,
       Model({1, 12, 31, 33}, 0, {{5, 5, 5, 8, 8, 8, 8}, {2, 4}})},
      {"on a discard with a pong of the card converts and appends nothing",
       Model({1, 2, 3, 31}, 0, {{8, 8, 8}, {2}}), 8, 1, 1,
       Model({1, 2, 3, 31}, 0, {{8, 8, 8, 8}, {4}})},
      {"the walk goes on past a conversion",
       Model({1, 2}, 0, {{5, 5, 5, 11, 12, 13, 5, 5, 5}, {2, 1, 2}}), 5, 2, 1,
       Model({1, 2}, 0, {{5, 5, 5, 5, 11, 12, 13, 5, 5, 5, 5}, {4, 1, 4}})},
      {"concealed, four in the hand: the drawn card fills the first gap",
       Model({1, 9, 9, 9, 9, 12, 31, 33, 35, 35}, 14, {{21, 22, 23}, {1}}), 9, 0, 0,
       Model({1, 12, 14, 31, 33, 35, 35}, 0, {{21, 22, 23, 9, 9, 9, 9}, {1, 3}})},
      {"concealed with the drawn card as the fourth",
       Model({1, 9, 9, 9, 12, 31, 33, 35, 35, 36}, 9), 9, 0, 0,
       Model({1, 12, 31, 33, 35, 35, 36}, 0, {{9, 9, 9, 9}, {3}})},
      {"neither exposed nor concealed changes nothing", Model({1, 9, 9, 9}, 9), 9, 0, 2,
       Model({1, 9, 9, 9}, 9)},
  };
  for (const KongCase& c : cases) {
    SCOPED_TRACE(c.name);
    MJ13TwoClient m = c.before;
    // The option goes into slot 2 and the other slots keep their defaults, so an operation that
    // ignored its index argument would fail these cases.
    m.GangValue[2] = c.value;
    m.GangKind[2] = c.kind;
    m.MGang[2] = c.exposed;
    MJ13TwoClient want = c.after;
    want.GangValue = m.GangValue;
    want.GangKind = m.GangKind;
    want.MGang = m.MGang;
    m.GangFunction(2);
    EXPECT_EQ(m, want);
  }
}

TEST(Claims, ClaimsThatWouldRunPastTheArraysLeaveTheModelAsItWas) {
  // Twelve cards still leave four free places among the 16, but all four kinds are taken. A fifth
  // meld must be refused because of the kind list, even though its cards would fit.
  const Melds four = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13}, {1, 1, 1, 1}};
  // Fills every option slot with a playable claim, so a refusal comes from the limits being tested
  // and not from an empty option.
  auto options = [](MJ13TwoClient m, std::uint8_t kind, std::uint8_t exposed) {
    m.GangValue.fill(21);
    m.GangKind.fill(kind);
    m.MGang.fill(exposed);
    m.EatValue = {21, 22, 21, 22, 21, 22};
    m.eatCard = 23;
    return m;
  };
  MJ13TwoClient fullPong = options(Model({21, 21, 21}, 21, four), 1, 1);
  // The last meld a pong of the kong card, but no element left to grow into.
  fullPong.EPGList = {1, 1, 1, 2};
  fullPong.EPGCards[9] = fullPong.EPGCards[10] = fullPong.EPGCards[11] = 21;
  fullPong.EPGCardid = 16;
  MJ13TwoClient tooMany = options(Model({21, 21, 21}, 21, four), 2, 1);
  // Only four kinds exist. A walk that trusted this count would read far beyond them.
  tooMany.EPGListid = 200;

  struct {
    const char* name;
    MJ13TwoClient model;
    void (*op)(MJ13TwoClient&);
  } cases[] = {
      {"chow option 3", options(Model({21, 22}, 0), 0, 0),
       [](MJ13TwoClient& m) { m.EatFunction(3); }},
      {"fifth meld by chow", options(Model({21, 22}, 0, four), 0, 0),
       [](MJ13TwoClient& m) { m.EatFunction(0); }},
      {"fifth meld by pong", options(Model({21, 21}, 0, four), 0, 0),
       [](MJ13TwoClient& m) { m.PongFunction(21); }},
      {"kong option 4", options(Model({21, 21, 21}, 21), 0, 0),
       [](MJ13TwoClient& m) { m.GangFunction(4); }},
      {"fifth meld by concealed kong", options(Model({21, 21, 21}, 21, four), 0, 0),
       [](MJ13TwoClient& m) { m.GangFunction(0); }},
      {"fifth meld by kong on a discard", options(Model({21, 21, 21}, 0, four), 1, 1),
       [](MJ13TwoClient& m) { m.GangFunction(0); }},
      {"pong conversion with the meld cards full", fullPong,
       [](MJ13TwoClient& m) { m.GangFunction(0); }},
      {"meld count beyond the kinds", tooMany, [](MJ13TwoClient& m) { m.GangFunction(0); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    MJ13TwoClient m = c.model;
    c.op(m);
    EXPECT_EQ(m, c.model);
  }
}

TEST(SelectGarbageCard, PicksTheLeastConnectedCard) {
  const Cards straight = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14};
  // Positions in the case names count from 0 over the hand and the drawn card sorted together:
  // with nothing drawn, the empty slot is position 0 and the lowest card is at 1. A wanted value
  // of 0 means there is no card to throw.
  struct {
    const char* name;
    Cards hand;
    std::uint8_t pick;
    std::uint8_t ting;
    std::uint8_t want;
  } cases[] = {
      {"lone cards tie: the lowest code wins", {1, 2, 3, 5, 5, 9, 11, 31, 33, 33, 33}, 21, 0, 9},
      {"a 9 two places before an 11 counts as two apart",
       {5, 9, 9, 11, 15, 25, 31, 31, 33, 33, 35, 35, 37},
       0,
       0,
       5},
      {"position 1 is not compared two places on", straight, 0, 0, 1},
      {"an empty slot is no neighbour, nor is the card two places on from position 1",
       {1, 3, 3, 11, 11, 11, 21, 21, 21, 31, 35, 35, 35},
       0,
       0,
       1},
      {"position 12 is not compared two places back",
       {1, 1, 1, 11, 11, 11, 21, 21, 21, 27, 27, 29},
       31,
       0,
       29},
      {"honours are never neighbours", {1, 1, 1, 11, 11, 11, 21, 21, 21, 31, 32, 37}, 0, 0, 31},
      {"nothing to throw", {}, 0, 0, 0},
      {"a ready hand throws what it draws", straight, 27, 1, 27},
      {"a ready hand with nothing drawn still scores", straight, 0, 1, 1},
  };
  for (const auto& c : cases) {
    MJ13TwoClient m = Model(c.hand, c.pick);
    // A ready hand returns the drawn card without scoring, so 27 comes straight back. With nothing
    // drawn it falls back to scoring, and the same hand gives 1.
    m.TingMarkFlg = c.ting;
    EXPECT_EQ(m.SelectGarbageCard(), c.want) << c.name;
  }
}

}  // namespace
}  // namespace mj

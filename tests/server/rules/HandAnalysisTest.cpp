#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "protocol/Card.h"
#include "server/rules/HandAnalysis.h"
#include "server/rules/HandNotation.h"
#include "server/rules/Shanten.h"

namespace mj::server {
namespace {

using test::HandNotation;

Meld Pong(std::string_view card) { return {MeldKind::Pong, HandNotation::One(card)}; }
Meld Chow(std::string_view low) { return {MeldKind::Chow, HandNotation::One(low)}; }
Meld ConcealedKong(std::string_view card) {
  return {MeldKind::ConcealedKong, HandNotation::One(card)};
}

struct CompleteCase {
  const char* cards;
  std::vector<Meld> melds;
  bool firstDraw;
  std::size_t readings;  // 0 = not complete
};

TEST(HandAnalysis, CompleteHandsAndTheirReadings) {
  const std::vector<CompleteCase> cases = {
      {"123m456p789s11122z", {}, false, 1},
      {"111222333m456p77s", {}, false, 2},   // three pongs or three equal chows
      {"22334455667788p", {}, false, 4},     // pair 2, 5 or 8, or seven pairs
      {"1122m3344p5566s77z", {}, false, 1},  // seven pairs only
      {"1111m3344p5566s77z", {}, false, 0},  // pairs must be distinct
      {"19m19p19s12345677z", {}, false, 1},  // thirteen orphans
      {"19m19p19s12345666z", {}, false, 0},  // no white dragon
      {"147m258p369s11234z", {}, true, 1},   // thirteen unrelated on the first draw
      {"147m258p369s11234z", {}, false, 0},  // ... and never later
      {"147m258p359s11234z", {}, true, 0},   // 3 and 5 stand two apart
      {"147m258p369s11123z", {}, true, 0},   // a second pair of one kind
      {"1147m258p369s1234z", {}, true, 1},   // a suited pair three from its neighbour
      {"1338m258p369s1234z", {}, true, 0},   // the pair two above the 1
      {"1446m258p369s1234z", {}, true, 0},   // the pair two below the 6
      {"123m456p11z", {Pong("5z"), Chow("7s")}, false, 1},
      {"11z", {Pong("5z"), Chow("7s"), ConcealedKong("1m"), Pong("9p")}, false, 1},
      {"123m456p789s1122z", {}, false, 0},  // thirteen cards
      {"123m456p789s11223z", {}, false, 0},
      {"89m1p123s456s789s11z", {}, false, 0},      // no chow runs from one suit into the next
      {"1122m3344p5566s67z", {}, false, 0},        // six pairs
      {"147m258p369s12345z", {}, true, 0},         // thirteen unrelated needs its pair
      {"147m258p369s11z", {Pong("5z")}, true, 0},  // ... and no meld
  };
  for (const CompleteCase& c : cases) {
    SCOPED_TRACE(c.cards);
    const Hand hand = HandNotation::Of(c.cards, c.melds);
    EXPECT_EQ(HandAnalysis::Readings(hand, c.firstDraw).size(), c.readings);
    EXPECT_EQ(HandAnalysis::IsComplete(hand, c.firstDraw), c.readings > 0);
  }
}

// Four of a kind lets the lowest card open a pong or a chow in either order; each split is
// one reading all the same.
TEST(HandAnalysis, FourOfAKindGivesEachReadingOnce) {
  const std::vector<CompleteCase> cases = {
      {"111123m567p789s55s", {}, false, 1},
      {"111122223333m44z", {}, false, 2},  // three pongs and a chow, or four chows
      {"11112345678999m", {}, false, 1},
      {"111123m444456p77s", {}, false, 1},
      {"111123m55s", {Chow("5p"), Chow("7s")}, false, 1},
      {"11112233m", {Chow("5p"), Chow("7s")}, false, 1},  // the four as pair and chows
  };
  for (const CompleteCase& c : cases) {
    SCOPED_TRACE(c.cards);
    EXPECT_EQ(HandAnalysis::Readings(HandNotation::Of(c.cards, c.melds)).size(), c.readings);
  }
}

// A reading of four sets and a pair, melds aside, in a form where the order of the sets does
// not matter.
using SetsKey = std::pair<std::uint8_t, std::vector<std::pair<MeldKind, std::uint8_t>>>;

SetsKey KeyOf(const Reading& reading) {
  SetsKey key{reading.pair, {}};
  for (const Reading::Set& set : reading.sets) {
    if (!set.fromMeld) key.second.emplace_back(set.kind, set.card);
  }
  std::sort(key.second.begin(), key.second.end());
  return key;
}

// Every way of taking `left` sets from the counts, a pong or a chow at any card in any order.
void AllSplits(std::array<std::uint8_t, 34>& counts, int left,
               std::vector<std::pair<MeldKind, std::uint8_t>>& sets, std::uint8_t pair,
               std::set<SetsKey>& out) {
  if (left == 0) {
    if (std::all_of(counts.begin(), counts.end(), [](int n) { return n == 0; })) {
      SetsKey key{pair, sets};
      std::sort(key.second.begin(), key.second.end());
      out.insert(key);
    }
    return;
  }
  for (int i = 0; i < Card::kKinds; ++i) {
    if (counts[i] >= 3) {
      counts[i] -= 3;
      sets.emplace_back(MeldKind::Pong, Card::Code(i));
      AllSplits(counts, left - 1, sets, pair, out);
      sets.pop_back();
      counts[i] += 3;
    }
    if (i < 27 && i % 9 <= 6 && counts[i] && counts[i + 1] && counts[i + 2]) {
      --counts[i], --counts[i + 1], --counts[i + 2];
      sets.emplace_back(MeldKind::Chow, Card::Code(i));
      AllSplits(counts, left - 1, sets, pair, out);
      sets.pop_back();
      ++counts[i], ++counts[i + 1], ++counts[i + 2];
    }
  }
}

// Complete hands built from a pair and four random sets (some laid down), the kinds drawn from
// a few neighbours so that fours of a kind are common. Their readings of sets are exactly the
// distinct splits a search that tries every order finds, each once; the other shapes come at
// most once.
TEST(HandAnalysis, ReadingsOfRandomCompleteHandsAreTheDistinctSplits) {
  std::mt19937 random(22);
  int withFour = 0;
  for (int round = 0; round < 3000; ++round) {
    const int base = static_cast<int>(random() % 3) * 9 + static_cast<int>(random() % 3);
    auto kind = [&] { return Card::Code(base + static_cast<int>(random() % 5)); };
    Hand hand;
    const std::uint8_t pair = kind();
    bool built = hand.Add(pair) && hand.Add(pair);
    for (int set = 0; built && set < 4; ++set) {
      const std::uint8_t card = kind();
      const bool chow = random() % 2 == 0 && Card::Number(card) <= 7;
      const bool meld = random() % 5 == 0;
      if (meld) {
        built = hand.AddMeld({chow ? MeldKind::Chow : MeldKind::Pong, card});
      } else {
        for (int k = 0; built && k < 3; ++k) {
          built = hand.Add(static_cast<std::uint8_t>(chow ? card + k : card));
        }
      }
    }
    if (!built) continue;
    if (std::any_of(hand.Counts().begin(), hand.Counts().end(), [](int n) { return n == 4; }))
      ++withFour;
    SCOPED_TRACE(::testing::PrintToString(hand.Concealed()));

    std::set<SetsKey> expected;
    auto counts = hand.Counts();
    std::vector<std::pair<MeldKind, std::uint8_t>> sets;
    const int concealedSets = 4 - static_cast<int>(hand.Melds().size());
    for (int i = 0; i < Card::kKinds; ++i) {
      if (counts[i] < 2) continue;
      counts[i] -= 2;
      AllSplits(counts, concealedSets, sets, Card::Code(i), expected);
      counts[i] += 2;
    }
    std::set<SetsKey> got;
    std::set<Reading::Shape> otherShapes;
    const std::vector<Reading> readings = HandAnalysis::Readings(hand);
    for (const Reading& reading : readings) {
      if (reading.shape == Reading::Shape::Sets) {
        EXPECT_TRUE(got.insert(KeyOf(reading)).second) << "a reading repeated";
      } else {
        EXPECT_TRUE(otherShapes.insert(reading.shape).second) << "a shape repeated";
      }
    }
    ASSERT_EQ(got, expected);
  }
  EXPECT_GT(withFour, 200);  // the case the search is about came up
}

TEST(HandAnalysis, ReadingsListMeldsFirstAndTheConcealedSetsAscending) {
  const Hand hand = HandNotation::Of("123m456p11z", {Pong("5z"), Chow("7s")});
  const auto readings = HandAnalysis::Readings(hand);
  ASSERT_EQ(readings.size(), 1u);
  const Reading& r = readings[0];
  EXPECT_EQ(r.pair, 31);
  EXPECT_EQ(r.sets[0], (Reading::Set{MeldKind::Pong, 35, true}));
  EXPECT_EQ(r.sets[1], (Reading::Set{MeldKind::Chow, 27, true}));
  EXPECT_EQ(r.sets[2], (Reading::Set{MeldKind::Chow, 1, false}));
  EXPECT_EQ(r.sets[3], (Reading::Set{MeldKind::Chow, 14, false}));
}

struct WaitCase {
  const char* cards;
  std::vector<Meld> melds;
  const char* waits;
};

TEST(HandAnalysis, Waits) {
  const std::vector<WaitCase> cases = {
      {"1112345678999m", {}, "123456789m"},             // nine gates
      {"123m456p789s1122z", {}, "12z"},                 // either pair
      {"23m456p789s11122z", {}, "14m"},                 // two-sided
      {"12m456p789s11122z", {}, "3m"},                  // edge
      {"1234m456p789s111z", {}, "14m"},                 // a single on either end
      {"19m19p19s1234567z", {}, "19m19p19s1234567z"},   // thirteen ways
      {"119m19p19s123456z", {}, "7z"},                  // the orphan not held
      {"1122m3344p5566s7z", {}, "7z"},                  // seven pairs
      {"1111m234p567p789s", {}, ""},                    // the fifth 1 cannot come
      {"23m456p789p55s", {ConcealedKong("1m")}, "4m"},  // nor a fifth 1 beside a kong
      {"123m456m789m5p", {Pong("5p")}, ""},             // nor a fifth 5 beside a pong
      {"33m456p11s", {Chow("1m"), Chow("1m")}, "1s"},   // nor a fifth 3 beside two chows
      {"5m", {Pong("5z"), Chow("7s"), ConcealedKong("1m"), Pong("9p")}, "5m"},
      {"147m258p369s1234z", {}, ""},
      {"123m456p789s11122z", {}, ""},  // fourteen cards
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.cards);
    const Hand hand = HandNotation::Of(c.cards, c.melds);
    EXPECT_EQ(HandAnalysis::Waits(hand), HandNotation::Cards(c.waits));
    EXPECT_EQ(HandAnalysis::IsReady(hand), std::string(c.waits).size() > 0);
  }
}

// A discard is ready only when it leaves a wait that can still come: one on a card the hand
// does not hold or show four times.
TEST(HandAnalysis, ReadyDiscardsLeaveALiveWait) {
  const std::vector<WaitCase> cases = {
      {"123m456p789s1122z3z", {}, "3z"},
      {"1112345678999m5p", {}, "258m5p"},  // the 5p, or a single 5p
      // A complete hand is ready after any of its discards here.
      {"234567m456p789s11z", {}, "234567m456p789s1z"},
      {"13579m13579p1357s", {}, ""},
      {"123m456p789s1122z", {}, ""},  // thirteen cards
      // The 9m would leave only the wait 1m, all four held; the 1m leaves the 9m.
      {"11119m234p567p789s", {}, "1m"},
      // The 7z would leave the single 5p beside its pong; the 5p leaves the 7z.
      {"123m456m789m5p7z", {Pong("5p")}, "5p"},
      // The edge 89m waits on the 7m of a concealed kong: nothing is ready.
      {"89m123p456p55s7z", {ConcealedKong("7m")}, ""},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.cards);
    const Hand hand = HandNotation::Of(c.cards, c.melds);
    const std::vector<std::uint8_t> discards = HandAnalysis::ReadyDiscards(hand);
    EXPECT_EQ(discards, HandNotation::Cards(c.waits));
    // Each ready discard leaves waits, and every other discard none.
    for (std::uint8_t card : hand.Concealed()) {
      const bool ready = std::find(discards.begin(), discards.end(), card) != discards.end();
      EXPECT_EQ(!HandAnalysis::WaitsAfterDiscard(hand, card).empty(), ready) << +card;
    }
  }
}

TEST(HandAnalysis, WaitsAfterDiscard) {
  const Hand hand = HandNotation::Of("11119m234p567p789s");
  EXPECT_EQ(HandAnalysis::WaitsAfterDiscard(hand, HandNotation::One("1m")),
            HandNotation::Cards("9m"));
  EXPECT_TRUE(HandAnalysis::WaitsAfterDiscard(hand, HandNotation::One("9m")).empty());
  EXPECT_TRUE(HandAnalysis::WaitsAfterDiscard(hand, HandNotation::One("5m")).empty());  // not held
  const Hand kong = HandNotation::Of("23m456p789p55s7z", {ConcealedKong("1m")});
  EXPECT_EQ(HandAnalysis::WaitsAfterDiscard(kong, HandNotation::One("7z")),
            HandNotation::Cards("4m"));
  // A 13-card hand has nothing to discard.
  EXPECT_TRUE(HandAnalysis::WaitsAfterDiscard(HandNotation::Of("123m456p789s1122z"), 31).empty());
}

struct ShantenCase {
  const char* cards;
  std::vector<Meld> melds;
  int shanten;
};

TEST(Shanten, Table) {
  const std::vector<ShantenCase> cases = {
      // Complete in each shape.
      {"123m456p789s11122z", {}, -1},
      {"1122m3344p5566s77z", {}, -1},
      {"19m19p19s12345677z", {}, -1},
      {"22334455667788p", {}, -1},
      {"11z", {Pong("5z"), Chow("7s"), ConcealedKong("1m"), Pong("9p")}, -1},
      // Ready.
      {"123m456p789s1122z", {}, 0},
      {"1111m234p567p789s", {}, 0},  // the usual count; the wait is out of reach
      {"5m", {Pong("5z"), Chow("7s"), ConcealedKong("1m"), Pong("9p")}, 0},
      // Seven pairs: distinct pairs count, a four of a kind as one, and seven kinds are needed.
      {"1122m3344p5566s7z", {}, 0},
      {"1199m1199p1s1234z", {}, 2},   // four pairs, seven kinds
      {"1111m2233p4455s66z", {}, 1},  // six pairs in six kinds: one short of a seventh kind
      {"1111m2233p4455s6z", {}, 2},   // five pairs in six kinds (the sets count 2 as well)
      // Thirteen orphans: twelve kinds and the pair, or twelve kinds and no pair.
      {"19m19p19s1234567z", {}, 0},
      {"119m19p19s123456z", {}, 0},
      {"159m19p19s123456z", {}, 1},
      {"147m258p369s1234z", {}, 6},
      // Sets and partial sets.
      {"123m456p789s1234z", {}, 2},
      {"13579m13579p135s", {}, 4},
      // Melds leave out seven pairs and orphans.
      {"57m12z", {Pong("5z"), Chow("7s"), Pong("9p")}, 1},
      {"1122m3344p", {Pong("5z")}, 2},
      {"19m19p19s12344z", {Pong("5z")}, 5},  // eleven orphans beside a meld count nothing
  };
  for (const ShantenCase& c : cases) {
    SCOPED_TRACE(c.cards);
    const Hand hand = HandNotation::Of(c.cards, c.melds);
    EXPECT_EQ(Shanten::Of(hand), c.shanten);
    EXPECT_EQ(Shanten::Of(hand) == -1, HandAnalysis::IsComplete(hand));
  }
  const Hand melded = HandNotation::Of("57m12z", {Pong("5z"), Chow("7s"), Pong("9p")});
  EXPECT_EQ(Shanten::Normal(melded.Counts(), 3), 1);
}

// Shanten's meaning, checked against the readings on random hands: 0 exactly when some card
// completes the hand, and otherwise one swap (a discard and a draw) lowers it by one and no
// swap by more.
TEST(Shanten, AgreesWithReadingsOnRandomHands) {
  std::mt19937 random(16);
  std::vector<std::uint8_t> wall;
  for (int i = 0; i < Card::kKinds; ++i) wall.insert(wall.end(), 4, Card::Code(i));
  int checked = 0;
  for (int round = 0; round < 400; ++round) {
    std::shuffle(wall.begin(), wall.end(), random);
    // Half the hands are nearly complete: sets and a pair with a few cards replaced.
    std::vector<std::uint8_t> cards(wall.begin(), wall.begin() + 13);
    if (round % 2 == 0) {
      cards = HandNotation::Cards(round % 4 == 0 ? "234m678p345s5556z" : "111m789p22345s99z");
      for (int k = 0; k < round % 3; ++k) cards[static_cast<std::size_t>(random() % 13)] = wall[k];
    }
    auto built = Hand::FromCards(cards);
    if (!built.ok()) continue;
    const Hand hand = *built;
    if (std::any_of(hand.Counts().begin(), hand.Counts().end(), [](int n) { return n == 4; }))
      continue;
    const int shanten = Shanten::Of(hand);
    bool completes = false;
    for (int c = 0; c < Card::kKinds; ++c) {
      Hand more = hand;
      if (more.Add(Card::Code(c)) && !HandAnalysis::Readings(more).empty()) completes = true;
    }
    ASSERT_EQ(shanten == 0, completes) << ::testing::PrintToString(hand.Concealed());
    if (shanten == 0) continue;
    int best = 99;
    for (std::uint8_t out : hand.Concealed()) {
      for (int c = 0; c < Card::kKinds; ++c) {
        Hand swapped = hand;
        swapped.Remove(out);
        if (!swapped.Add(Card::Code(c))) continue;
        best = std::min(best, Shanten::Of(swapped));
      }
    }
    ASSERT_EQ(best, shanten - 1) << ::testing::PrintToString(hand.Concealed());
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

// Tables share the memo from their threads: hands never seen before, looked up by four
// threads at once, give the answers one thread gives.
TEST(Shanten, MemoSharedBetweenThreads) {
  std::vector<Hand> hands;
  for (int n = 1; n <= 9; ++n) {
    for (int m = 1; m <= 9; ++m) {
      std::vector<std::uint8_t> cards = {21, 21, 22, 23, 24, 26, 31, 32, 33, 37};
      cards.push_back(static_cast<std::uint8_t>(10 + n));
      cards.push_back(static_cast<std::uint8_t>(10 + m));
      cards.push_back(static_cast<std::uint8_t>(n));
      auto hand = Hand::FromCards(cards);
      if (hand.ok()) hands.push_back(*hand);
    }
  }
  std::vector<std::vector<int>> seen(4, std::vector<int>(hands.size()));
  {
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t) {
      threads.emplace_back([&, t] {
        for (std::size_t i = 0; i < hands.size(); ++i) seen[t][i] = Shanten::Of(hands[i]);
      });
    }
  }
  for (std::size_t i = 0; i < hands.size(); ++i) {
    for (const auto& results : seen) EXPECT_EQ(results[i], Shanten::Of(hands[i]));
  }
}

TEST(Hand, RefusesImpossibleCards) {
  EXPECT_FALSE(Hand::FromCards(HandNotation::Cards("11111m")).ok());
  EXPECT_FALSE(Hand::FromCards(std::vector<std::uint8_t>{10}).ok());
  EXPECT_FALSE(Hand::FromCards(std::vector<std::uint8_t>{38}).ok());
  EXPECT_FALSE(Hand::FromCards(HandNotation::Cards("123456789m123456p")).ok());  // 15 cards
  const std::vector<Meld> fifth = {Pong("1m")};
  EXPECT_FALSE(Hand::FromCards(HandNotation::Cards("11m"), fifth).ok());
  const std::vector<Meld> badChow = {Chow("8m")};
  EXPECT_FALSE(Hand::FromCards({}, badChow).ok());
  Hand twelve = HandNotation::Of("123456789m123p");
  EXPECT_FALSE(twelve.AddMeld(Pong("5z")));  // 15 cards
  EXPECT_EQ(twelve, HandNotation::Of("123456789m123p"));
}

TEST(Hand, FromTheHandModelsArrays) {
  // A chow stored as [claimed, first, second], then a kong; the drawn card joins the hand.
  const std::array<std::uint8_t, 13> handCards = {0, 0, 0, 0, 0, 0, 1, 2, 3, 9, 31, 31, 31};
  const std::array<std::uint8_t, 16> epg = {16, 14, 15, 37, 37, 37, 37};
  const std::array<std::uint8_t, 4> kinds = {1, 3, 0, 0};
  auto hand = Hand::FromModel(handCards, 9, epg, kinds);
  ASSERT_TRUE(hand.ok()) << hand.error();
  EXPECT_EQ(hand->Size(), 14);
  ASSERT_EQ(hand->Melds().size(), 2u);
  EXPECT_EQ(hand->Melds()[0], (Meld{MeldKind::Chow, 14}));
  EXPECT_EQ(hand->Melds()[1], (Meld{MeldKind::ConcealedKong, 37}));
  EXPECT_EQ(hand->Count(9), 2);
  EXPECT_FALSE(hand->IsClosed());
  const std::array<std::uint8_t, 4> badKind = {7, 0, 0, 0};
  EXPECT_FALSE(Hand::FromModel(handCards, 9, epg, badKind).ok());
  const std::array<std::uint8_t, 16> gap = {16, 14, 17, 37, 37, 37, 37};
  EXPECT_FALSE(Hand::FromModel(handCards, 9, gap, kinds).ok());
  const std::array<std::uint8_t, 16> mixedKong = {16, 14, 15, 37, 37, 37, 36};
  EXPECT_FALSE(Hand::FromModel(handCards, 9, mixedKong, kinds).ok());
}

}  // namespace
}  // namespace mj::server

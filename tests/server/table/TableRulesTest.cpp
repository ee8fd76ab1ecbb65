#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "protocol/Card.h"
#include "protocol/ChangeMJ13Data.h"
#include "protocol/CheckMJ13Data.h"
#include "protocol/DondenMJ13Data.h"
#include "protocol/EndMJ13Data.h"
#include "protocol/LizhMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "protocol/MagicMJ13Data.h"
#include "protocol/OpportunityMJ13Data.h"
#include "protocol/SelectMJ13Data.h"
#include "protocol/StartMJ13Data.h"
#include "protocol/TipsMJ13Data.h"
#include "rules/Patterns.h"
#include "server/table/TableHost.h"
#include "server/table/TablePlay.h"

// The table's rules as cases: a chosen wall (seat 0 deals), the moves after the deal, and what
// the table must do next. Wall places: 10.. kong replacements, 40.. the live wall in draw order.
namespace mj::server::test {
namespace {

using Phase = TablePhase;
using SC = ServerMJ13Code;
using MK = MJ13TwoClient::MeldKind;

// Pattern numbers of the end record.
using enum Patterns::Ordinary;

struct Move {
  int seat;
  TableMove move;
  std::uint8_t p0 = 0;
  std::uint8_t p1 = 0;
};

void PlayAll(TablePlay& t, const std::vector<Move>& moves) {
  for (std::size_t i = 0; i < moves.size(); ++i) {
    SCOPED_TRACE("move " + std::to_string(i));
    t.Play(moves[i].seat, moves[i].move, moves[i].p0, moves[i].p1);
  }
}

bool Has(const std::vector<std::uint8_t>& list, std::uint8_t id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// ---- walls ----------------------------------------------------------------------------------

// The dealer throws its first draw, 3m; the other seat may win on it, kong, pong or chow 12m.
const WallPlan kEveryClaim{"9m258p258s11z4567z", "333m12m456p789p11z", "3m"};

// The dealer pongs the other's 2p and later draws the fourth (an added kong with the drawn
// card); the other seat then waits on 2p with 13p, a chow shape too.
const WallPlan kAddedKong{"22p369m369s11234z", "13p456m789m456s11z", "9s2p8s2p"};

// Ready on 2p or 5p once the first draw (1z) goes; the other seat then feeds it 1p (a pong
// shape), the fourth 1m (a kong shape) and 2p (a win, also a chow shape).
const WallPlan kReadyHand{"111m456m789m11p34p", "258m258p258s5677z", "1z1p1m2p", "134679s1234z"};

// ---- turn order -----------------------------------------------------------------------------

struct TurnCase {
  std::string name;
  WallPlan wall;
  std::vector<Move> moves;
  int actor;
  Phase phase;
  int pickPlace;  // wall place of the actor's drawn card; -1 none
  std::size_t indicators = 1;
};

TEST(TableRules, TurnOrderAfterEachClaimAndPass) {
  using TM = TableMove;
  const std::vector<TurnCase> cases = {
      {"a pass: the claimer draws",
       kEveryClaim,
       {{0, TM::kDiscard, C("3m")}, {1, TM::kPass}},
       1,
       Phase::kTurn,
       41},
      {"a chow: the discarder draws after the claimer's discard",
       kEveryClaim,
       {{0, TM::kDiscard, C("3m")}, {1, TM::kChow, 0, C("4p")}},
       0,
       Phase::kTurn,
       41},
      {"a pong whose discard the discarder may pong",
       kEveryClaim,
       {{0, TM::kDiscard, C("3m")}, {1, TM::kPong, C("1z")}},
       0,
       Phase::kClaim,
       -1},
      {"a kong on a discard: the claimer draws a replacement",
       kEveryClaim,
       {{0, TM::kDiscard, C("3m")}, {1, TM::kClaimKong}},
       1,
       Phase::kTurn,
       10,
       2},
      {"a discard nobody can claim: the other seat draws",
       kAddedKong,
       {{0, TM::kDiscard, C("9s")}},
       1,
       Phase::kTurn,
       41},
      {"a concealed kong: the same seat draws a replacement",
       {"1111m369p369s125z", "258m258p258s4567z", "8s"},
       {{0, TM::kSelfKong, 0}},
       0,
       Phase::kTurn,
       10,
       2},
      {"an added kong that can be robbed: the other seat answers first",
       kAddedKong,
       {{0, TM::kDiscard, C("9s")},
        {1, TM::kDiscard, C("2p")},
        {0, TM::kPong, C("4z")},
        {1, TM::kDiscard, C("8s")},
        {0, TM::kSelfKong, 0}},
       1,
       Phase::kClaim,
       -1},
      {"a robbing chance passed: the kong's replacement",
       kAddedKong,
       {{0, TM::kDiscard, C("9s")},
        {1, TM::kDiscard, C("2p")},
        {0, TM::kPong, C("4z")},
        {1, TM::kDiscard, C("8s")},
        {0, TM::kSelfKong, 0},
        {1, TM::kPass}},
       0,
       Phase::kTurn,
       10,
       2},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HandWall wall = c.wall.Build();
    TablePlay t(c.wall);
    t.Deal();
    PlayAll(t, c.moves);
    EXPECT_EQ(t.engine.phase(), c.phase);
    EXPECT_EQ(t.engine.Waiting(), c.actor);
    if (c.pickPlace >= 0) {
      EXPECT_EQ(t.engine.seat(c.actor).PickCard, wall.cards[static_cast<std::size_t>(c.pickPlace)]);
      EXPECT_EQ(t.engine.offer().PickCard, t.engine.seat(c.actor).PickCard);
    }
    EXPECT_EQ(t.engine.ShownIndicators().size(), c.indicators);
    EXPECT_EQ(t.engine.seat(1 - c.actor).PickCard, 0);
  }
}

// Two seats: one offer holds every claim on the discard at once, and the answer decides.
TEST(TableRules, OneOfferHoldsEveryClaimAndTheAnswerDecides) {
  TablePlay start(kEveryClaim);
  start.Deal();
  start.Play(0, TableMove::kDiscard, C("3m"));
  ASSERT_EQ(start.engine.phase(), Phase::kClaim);
  ASSERT_EQ(start.engine.Waiting(), 1);
  const auto offers = start.Records<CheckMJ13Data>(1, SC::CHECK);
  ASSERT_EQ(offers.size(), 1u);
  const CheckMJ13Data& offer = offers[0];
  EXPECT_EQ(offer, start.engine.offer());
  EXPECT_EQ(offer.OutCard, C("3m"));
  EXPECT_TRUE(offer.canHu);
  EXPECT_EQ(offer.GangCount, 1);
  EXPECT_EQ(offer.GangValue[0], C("3m"));
  EXPECT_EQ(offer.GangKind[0], 1);
  EXPECT_EQ(offer.MGang[0], 1);
  EXPECT_EQ(offer.PongValue, C("3m"));
  ASSERT_EQ(offer.EatCount, 1);
  EXPECT_EQ(offer.EatValue[0], C("1m"));
  EXPECT_EQ(offer.EatValue[1], C("2m"));
  EXPECT_EQ(offer.TingSelectCnt, 0);
  const auto thrown = start.Records<TipsMJ13Data>(1, SC::TIPS);
  ASSERT_EQ(thrown.size(), 1u);
  EXPECT_EQ(thrown[0].kind, TipsMJ13Data::DISCARD);
  EXPECT_EQ(thrown[0].card, C("3m"));
  EXPECT_EQ(thrown[0].pos, 13);  // the drawn card

  {
    SCOPED_TRACE("the win");
    TablePlay t = start;
    t.Play(1, TableMove::kClaimWin);
    ASSERT_TRUE(t.engine.Ended());
    EXPECT_EQ(t.engine.outcome().winner, 1);
    EXPECT_FALSE(t.engine.outcome().selfDrawn);
    EXPECT_FALSE(Has(t.engine.outcome().patterns, kLastDiscard));
    EXPECT_FALSE(Has(t.engine.outcome().patterns, kRobbedKong));
    EXPECT_TRUE(t.engine.seat(0).pool.empty());  // the winning card left the pool
    for (int r = 0; r < 2; ++r) {
      const auto ends = t.Records<EndMJ13Data>(r, SC::END);
      ASSERT_EQ(ends.size(), 1u);
      EXPECT_EQ(ends[0].HuPlayerID, r == 1 ? 0 : 1);
      EXPECT_FALSE(ends[0].HuPick);
      EXPECT_GT(ends[0].HuCount + ends[0].Hu2Count, 0);
    }
  }
  {
    SCOPED_TRACE("the kong");
    TablePlay t = start;
    t.Play(1, TableMove::kClaimKong);
    const TableSeat& me = t.engine.seat(1);
    ASSERT_EQ(me.Melds(), 1);
    EXPECT_EQ(me.EPGList[0], MK::EXPOSED_KONG);
    EXPECT_EQ(me.CountInHand(C("3m")), 0);
    EXPECT_TRUE(t.engine.seat(0).pool.empty());
    const auto melds = t.Records<SelectMJ13Data>(0, SC::SELECT);
    ASSERT_EQ(melds.size(), 1u);
    EXPECT_EQ(melds[0].Action, SelectMJ13Data::KONG);
    EXPECT_EQ(melds[0].SelectParameter[0], 1);  // took the receiver's discard
    const auto shown = t.Records<LizhMJ13Data>(0, SC::LIZH);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].RightCard, kEveryClaim.Build().cards[1]);
    EXPECT_EQ(shown[0].TingList[0], 0);  // an indicator, no declaration
  }
  {
    SCOPED_TRACE("the pong");
    TablePlay t = start;
    t.Play(1, TableMove::kPong, C("1z"));
    const TableSeat& me = t.engine.seat(1);
    ASSERT_EQ(me.Melds(), 1);
    EXPECT_EQ(me.EPGList[0], MK::PONG);
    EXPECT_EQ(me.CountInHand(C("3m")), 1);
    EXPECT_EQ(me.pool, std::vector<std::uint8_t>{C("1z")});
    EXPECT_EQ(t.engine.offer().PongValue, C("1z"));  // the dealer's own pong offer
    const auto melds = t.Records<SelectMJ13Data>(0, SC::SELECT);
    ASSERT_EQ(melds.size(), 1u);
    EXPECT_EQ(melds[0].Action, SelectMJ13Data::PONG);
    EXPECT_EQ(melds[0].SelectParameter[0], 0);
  }
  {
    SCOPED_TRACE("the chow");
    TablePlay t = start;
    t.Play(1, TableMove::kChow, 0, C("4p"));
    const TableSeat& me = t.engine.seat(1);
    ASSERT_EQ(me.Melds(), 1);
    EXPECT_EQ(me.EPGList[0], MK::CHOW);
    EXPECT_EQ((std::array<std::uint8_t, 3>{me.EPGCards[0], me.EPGCards[1], me.EPGCards[2]}),
              (std::array<std::uint8_t, 3>{C("3m"), C("1m"), C("2m")}));
    EXPECT_EQ(me.CountInHand(C("3m")), 3);
    // The discarder sees the meld, the hand face down, and the discard's place in the hand.
    const auto melds = t.Records<SelectMJ13Data>(0, SC::SELECT);
    ASSERT_EQ(melds.size(), 1u);
    EXPECT_EQ(melds[0].CData.EPGCards, me.EPGCards);
    EXPECT_EQ(melds[0].CData.HandCards[12], TableView::kHiddenCard);
    const auto tips = t.Records<TipsMJ13Data>(0, SC::TIPS);
    ASSERT_FALSE(tips.empty());
    EXPECT_EQ(tips[0].card, C("4p"));
    EXPECT_EQ(tips[0].pos, 5);  // the two chowed places sort first: 0 0 3m 3m 3m 4p
  }
  {
    SCOPED_TRACE("answers the offer does not hold");
    TablePlay t = start;
    EXPECT_EQ(t.Refusal(1, TableMove::kChow, 1, C("4p")), TableRefusal::kNotOffered);
    EXPECT_EQ(t.Refusal(1, TableMove::kClaimKong, 1), TableRefusal::kNotOffered);
    EXPECT_EQ(t.Refusal(1, TableMove::kPong, C("8m")), TableRefusal::kCardNotHeld);
    EXPECT_EQ(t.Refusal(0, TableMove::kPass), TableRefusal::kNotYourTurn);
    EXPECT_EQ(t.Refusal(1, TableMove::kDiscard, C("1z")), TableRefusal::kWrongPhase);
    EXPECT_EQ(t.engine.phase(), Phase::kClaim);
  }
}

// ---- what each offer holds ------------------------------------------------------------------

struct ChowCase {
  std::string name;
  std::string discard;  // the dealer's first draw, thrown at once
  std::string hand;     // the claimer's
  std::vector<std::pair<std::string, std::string>> runs;
  std::string pong;  // "" none
};

TEST(TableRules, ChowAndPongOptionsOfADiscard) {
  const std::vector<ChowCase> cases = {
      {"a middle card: three runs, lowest first",
       "5m",
       "3467m147p147s123z",
       {{"3m", "4m"}, {"4m", "6m"}, {"6m", "7m"}},
       ""},
      {"a one: one run", "1m", "23m8m147p147s1235z", {{"2m", "3m"}}, ""},
      {"a nine: one run", "9m", "78m2m147p147s1235z", {{"7m", "8m"}}, ""},
      {"two copies of each neighbour: the run once",
       "5m",
       "44m66m147p147s123z",
       {{"4m", "6m"}},
       ""},
      {"a pair: the pong alone", "5z", "55z258m258p258s12z", {}, "5z"},
      {"honours make no run", "1z", "23z258m258p258s56z", {}, ""},
  };
  for (const ChowCase& c : cases) {
    SCOPED_TRACE(c.name);
    TablePlay t({"999p999s4444z777z", c.hand, c.discard});
    t.Deal();
    t.Play(0, TableMove::kDiscard, C(c.discard));
    if (c.runs.empty() && c.pong.empty()) {
      // Nothing to claim: no offer, the claimer simply draws.
      EXPECT_EQ(t.engine.phase(), Phase::kTurn);
      EXPECT_EQ(t.engine.Waiting(), 1);
      continue;
    }
    ASSERT_EQ(t.engine.phase(), Phase::kClaim);
    const CheckMJ13Data& offer = t.engine.offer();
    ASSERT_EQ(offer.EatCount, c.runs.size());
    for (std::size_t k = 0; k < c.runs.size(); ++k) {
      EXPECT_EQ(offer.EatValue[2 * k], C(c.runs[k].first)) << k;
      EXPECT_EQ(offer.EatValue[2 * k + 1], C(c.runs[k].second)) << k;
    }
    EXPECT_EQ(offer.PongValue, c.pong.empty() ? 0 : C(c.pong));
    EXPECT_EQ(offer.GangCount, 0);
    EXPECT_FALSE(offer.canHu);
    const std::uint8_t keep = t.engine.seat(1).HandCards[12];
    // One past the last option is not offered; the last one lays that run down.
    EXPECT_EQ(t.Refusal(1, TableMove::kChow, offer.EatCount, keep), TableRefusal::kNotOffered);
    if (c.runs.empty()) continue;
    const std::uint8_t last = static_cast<std::uint8_t>(c.runs.size() - 1);
    t.Play(1, TableMove::kChow, last, keep);
    const TableSeat& me = t.engine.seat(1);
    EXPECT_EQ(me.EPGCards[0], C(c.discard));
    EXPECT_EQ(me.EPGCards[1], C(c.runs.back().first));
    EXPECT_EQ(me.EPGCards[2], C(c.runs.back().second));
  }
}

struct KongCase {
  std::string name;
  WallPlan wall;
  std::vector<Move> moves;  // up to the turn that offers the kong
  std::uint8_t card;
  std::uint8_t kind;  // 0 concealed, 2 added with the drawn card, 3 added with a hand card
  std::uint8_t exposed;
  std::size_t replacement = 10;  // wall place of the kong's replacement
};

TEST(TableRules, KongKindsOfAnOwnTurn) {
  using TM = TableMove;
  const WallPlan handCard{"22p369m369s11234z", "258m58p9p258s5677z", "2p2p8s9m"};
  const WallPlan drawnCard{"22p369m369s11234z", "258m58p9p258s5677z", "9s2p8s2p"};
  const std::vector<KongCase> cases = {
      {"four in the hand", {"1111m369p369s125z", "258m258p258s4567z", "8s"}, {}, C("1m"), 0, 0},
      {"the drawn card is the fourth",
       {"111m369p369s1235z", "258m258p258s4567z", "1m"},
       {},
       C("1m"),
       0,
       0},
      {"the drawn card onto a pong",
       drawnCard,
       {{0, TM::kDiscard, C("9s")},
        {1, TM::kDiscard, C("2p")},
        {0, TM::kPong, C("4z")},
        {1, TM::kDiscard, C("8s")}},
       C("2p"),
       2,
       1},
      {"a hand card onto a pong",
       handCard,
       {{0, TM::kDiscard, C("4z")},
        {1, TM::kDiscard, C("2p")},
        {0, TM::kPong, C("1z")},
        {1, TM::kDiscard, C("8s")}},
       C("2p"),
       3,
       1},
      {"onto a pong laid after a concealed kong",
       {"1111m22p369s1234z", "258m58p9p258s5677z", "9s2p8s2p", "123456789s1p9m"},
       {{0, TM::kSelfKong, 0},
        {0, TM::kDiscard, C("9m")},
        {1, TM::kDiscard, C("2p")},
        {0, TM::kPong, C("4z")},
        {1, TM::kDiscard, C("8s")}},
       C("2p"),
       2,
       1,
       11},
  };
  for (const KongCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HandWall wall = c.wall.Build();
    TablePlay t(c.wall);
    t.Deal();
    PlayAll(t, c.moves);
    ASSERT_EQ(t.engine.phase(), Phase::kTurn);
    ASSERT_EQ(t.engine.Waiting(), 0);
    const CheckMJ13Data offer = t.engine.offer();
    ASSERT_EQ(offer.GangCount, 1);
    EXPECT_EQ(offer.GangValue[0], c.card);
    EXPECT_EQ(offer.GangKind[0], c.kind);
    EXPECT_EQ(offer.MGang[0], c.exposed);
    EXPECT_EQ(t.Refusal(0, TM::kSelfKong, 1), TableRefusal::kNotOffered);
    const std::uint8_t drawn = t.engine.seat(0).PickCard;
    t.Play(0, TM::kSelfKong, 0);
    const TableSeat& me = t.engine.seat(0);
    const int meld = me.Melds() - 1;
    EXPECT_EQ(me.EPGList[static_cast<std::size_t>(meld)],
              c.exposed ? MK::EXPOSED_KONG : MK::CONCEALED_KONG);
    EXPECT_EQ(me.CountInHand(c.card), 0);
    EXPECT_EQ(me.PickCard, wall.cards[c.replacement]);
    // The drawn card joins the hand unless it was the kong's fourth card.
    EXPECT_EQ(me.CountInHand(drawn) > 0, drawn != c.card);
    EXPECT_EQ(t.engine.ShownIndicators().size(), c.replacement - 8);
  }
}

TEST(TableRules, ReadyDiscardsLeaveALiveWait) {
  {
    SCOPED_TRACE("each discard that leaves a wait, by place; the drawn card is place 13");
    TablePlay t({"123m456m789m123p5p", "258m258p258s4567z", "1z"});
    t.Deal();
    const CheckMJ13Data& offer = t.engine.offer();
    EXPECT_EQ(offer.TingSelectCnt, 2);
    for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(offer.TingSelectPos[i], i >= 12 ? 1 : 0) << i;
  }
  {
    SCOPED_TRACE("a discard whose only wait is held four times is no ready discard");
    TablePlay t({"1111m234p567p789s", "258m258p258s4567z", "9m"});
    t.Deal();
    const CheckMJ13Data& offer = t.engine.offer();
    EXPECT_EQ(offer.TingSelectPos[13], 0);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(offer.TingSelectPos[i], 1) << i;
    EXPECT_EQ(t.Refusal(0, TableMove::kDeclareReady, C("9m")), TableRefusal::kNotOffered);
    t.Play(0, TableMove::kDeclareReady, C("1m"));
    EXPECT_TRUE(t.engine.seat(0).ready);
  }
  {
    SCOPED_TRACE("a wait whose four copies are held or discarded is dead");
    // The dealer throws each 5z it draws; with the last one gone its single 5z waits on
    // nothing: only the 5z may go for a ready hand (waiting on the 9p), not the 9p.
    TablePlay t({"123m456p789s111z5z", "258m258p258s2346z", "5z9m5z1p5z1s9p"});
    t.Deal();
    PlayAll(t, {{0, TableMove::kDiscard, C("5z")},
                {1, TableMove::kDiscard, C("9m")},
                {0, TableMove::kDiscard, C("5z")},
                {1, TableMove::kDiscard, C("1p")}});
    // With the third 5z drawn, throwing a 5z would wait on the other, the fourth: dead too.
    ASSERT_EQ(t.engine.seat(0).PickCard, C("5z"));
    EXPECT_EQ(t.engine.offer().TingSelectPos[12], 0);
    EXPECT_EQ(t.engine.offer().TingSelectPos[13], 0);
    EXPECT_EQ(t.engine.offer().TingSelectPos[9], 1);  // a 1z waits on 1z and 5z
    PlayAll(t, {{0, TableMove::kDiscard, C("5z")}, {1, TableMove::kDiscard, C("1s")}});
    ASSERT_EQ(t.engine.seat(0).PickCard, C("9p"));
    ASSERT_EQ(t.engine.seat(0).HandCards[12], C("5z"));
    const CheckMJ13Data& offer = t.engine.offer();
    EXPECT_EQ(offer.TingSelectCnt, 1);
    EXPECT_EQ(offer.TingSelectPos[12], 1);
    EXPECT_EQ(offer.TingSelectPos[13], 0);
    EXPECT_EQ(t.Refusal(0, TableMove::kDeclareReady, C("9p")), TableRefusal::kNotOffered);
  }
  {
    SCOPED_TRACE("copies in the other seat's pool count too");
    // The dealer throws two 5z and passes the win on the other seat's one.
    TablePlay t({"123m456p789s111z5z", "258m258p258s2346z", "5z5z5z1p9p"});
    t.Deal();
    PlayAll(t, {{0, TableMove::kDiscard, C("5z")},
                {1, TableMove::kDiscard, C("5z")},
                {0, TableMove::kPass},
                {0, TableMove::kDiscard, C("5z")},
                {1, TableMove::kDiscard, C("1p")}});
    ASSERT_EQ(t.engine.seat(0).PickCard, C("9p"));
    EXPECT_EQ(t.engine.offer().TingSelectCnt, 1);
    EXPECT_EQ(t.engine.offer().TingSelectPos[13], 0);
  }
  {
    SCOPED_TRACE("copies in the other seat's melds count too");
    // The other seat pongs the dealer's first 5z: with the dealer's last one the four are out.
    TablePlay t({"123m456p789s111z5z", "55z258m258p258s2z9m", "5z9p"});
    t.Deal();
    PlayAll(t, {{0, TableMove::kDiscard, C("5z")}, {1, TableMove::kPong, C("9m")}});
    ASSERT_EQ(t.engine.seat(0).PickCard, C("9p"));
    EXPECT_EQ(t.engine.offer().TingSelectCnt, 1);
    EXPECT_EQ(t.engine.offer().TingSelectPos[12], 1);
    EXPECT_EQ(t.engine.offer().TingSelectPos[13], 0);
  }
  {
    SCOPED_TRACE("an open hand one card from a win may not declare");
    // Pongs the other's 2p, then draws 9p: throwing 1z would leave a wait on 9p.
    TablePlay t({"22p123m456m789s14z", "258m58p7p258s5677z", "9s2p5z9p"});
    t.Deal();
    PlayAll(t, {{0, TableMove::kDiscard, C("9s")},
                {1, TableMove::kDiscard, C("2p")},
                {0, TableMove::kPong, C("4z")},
                {1, TableMove::kDiscard, C("5z")}});
    ASSERT_EQ(t.engine.Waiting(), 0);
    EXPECT_EQ(t.engine.offer().TingSelectCnt, 0);
    EXPECT_EQ(t.Refusal(0, TableMove::kDeclareReady, C("1z")), TableRefusal::kNotOffered);
  }
  {
    SCOPED_TRACE("a concealed kong keeps the hand closed");
    const WallPlan plan{"1111m123p456p78s5z", "258m258p258s4667z", "9s"};
    const HandWall wall = plan.Build();
    TablePlay t(plan);
    t.Deal();
    t.Play(0, TableMove::kSelfKong, 0);
    // The replacement is whatever the wall holds at place 10: the hand 123p 456p 789s 5z and it.
    const std::uint8_t replacement = wall.cards[10];
    ASSERT_NE(replacement, C("5z"));
    EXPECT_GT(t.engine.offer().TingSelectCnt, 0);
    t.Play(0, TableMove::kDeclareReady, replacement);
    EXPECT_TRUE(t.engine.seat(0).ready);
  }
}

// ---- a ready hand ---------------------------------------------------------------------------

TEST(TableRules, AReadyHandOnlyDiscardsItsDrawAndOnlyClaimsAWin) {
  TablePlay t(kReadyHand);
  t.Deal();
  t.Play(0, TableMove::kDeclareReady, C("1z"));
  const HandWall wall = kReadyHand.Build();
  // The declaration: its waits to the declarer, hidden from the other, and the next indicator.
  for (int r = 0; r < 2; ++r) {
    const auto lizh = t.Records<LizhMJ13Data>(r, SC::LIZH);
    ASSERT_EQ(lizh.size(), 1u);
    EXPECT_EQ(lizh[0].RightCard, wall.cards[1]);
    if (r == 0) {
      EXPECT_EQ(lizh[0].TingList[0], C("2p"));
      EXPECT_EQ(lizh[0].TingList[1], C("5p"));
      EXPECT_EQ(lizh[0].TingList[2], 0);
    } else {
      EXPECT_EQ(lizh[0].TingList[0], TableView::kHiddenCard);
    }
  }
  EXPECT_EQ(t.engine.ShownIndicators().size(), 2u);
  ASSERT_EQ(t.engine.Waiting(), 1);

  // 1p would be a pong for an open hand: for the ready one no offer, it draws at once.
  t.Play(1, TableMove::kDiscard, C("1p"));
  ASSERT_EQ(t.engine.phase(), Phase::kTurn);
  ASSERT_EQ(t.engine.Waiting(), 0);
  ASSERT_EQ(t.engine.seat(0).PickCard, C("1m"));
  // The fourth 1m is no kong, and no second declaration.
  const CheckMJ13Data turn = t.engine.offer();
  EXPECT_EQ(turn.GangCount, 0);
  EXPECT_EQ(turn.TingSelectCnt, 0);
  EXPECT_FALSE(turn.canHu);
  EXPECT_EQ(t.Refusal(0, TableMove::kDiscard, C("4m")), TableRefusal::kReadyDrawnOnly);
  EXPECT_EQ(t.Refusal(0, TableMove::kSelfKong, 0), TableRefusal::kNotOffered);
  EXPECT_EQ(t.Refusal(0, TableMove::kDeclareReady, C("1m")), TableRefusal::kNotOffered);
  t.Play(0, TableMove::kDiscard, C("1m"));

  // 2p completes the hand (and would be a chow): the offer holds the win alone.
  t.Play(1, TableMove::kDiscard, C("2p"));
  ASSERT_EQ(t.engine.phase(), Phase::kClaim);
  const CheckMJ13Data claim = t.engine.offer();
  EXPECT_TRUE(claim.canHu);
  EXPECT_EQ(claim.EatCount, 0);
  EXPECT_EQ(claim.PongValue, 0);
  EXPECT_EQ(claim.GangCount, 0);
  EXPECT_EQ(t.Refusal(0, TableMove::kChow, 0, C("4m")), TableRefusal::kNotOffered);
  t.Play(0, TableMove::kClaimWin);
  ASSERT_TRUE(t.engine.Ended());
  EXPECT_EQ(t.engine.outcome().winner, 0);
  // Declared with its first discard, before any claim.
  EXPECT_TRUE(Has(t.engine.outcome().patterns, kDoubleReady));
  const auto ends = t.Records<EndMJ13Data>(0, SC::END);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].Right, 2);
  EXPECT_EQ(ends[0].LRight[0], wall.cards[5]);  // the lower indicators of a ready winner
  EXPECT_EQ(ends[0].LRight[1], wall.cards[6]);
}

// ---- thirteen unrelated ---------------------------------------------------------------------

struct UnrelatedCase {
  std::string name;
  WallPlan wall;
  std::vector<Move> moves;
  bool win;  // the other seat's (or, with no moves, the dealer's) turn offers the win
};

TEST(TableRules, ThirteenUnrelatedOnlyOnTheFirstDrawWithNoClaim) {
  using TM = TableMove;
  // Thirteen kinds, 1z paired, no two kinds within two numbers of one suit.
  const std::string unrelated = "147m147p147s1234z";
  const std::vector<UnrelatedCase> cases = {
      {"the dealer's first draw", {unrelated, "258m258p258s5566z", "1z"}, {}, true},
      {"the other's first draw",
       {"258m258p258s5566z", unrelated, "7z1z"},
       {{0, TM::kDiscard, C("7z")}},
       true},
      {"the other's first draw after the dealer's concealed kong",
       {"2222m58m258p258s5z", unrelated, "7z1z", "369s369p369m6s6z"},
       {{0, TM::kSelfKong, 0}, {0, TM::kDiscard, C("6z")}},
       false},
      {"the other's second draw",
       {"258m258p258s5566z", unrelated, "7z2m6z1z"},
       {{0, TM::kDiscard, C("7z")}, {1, TM::kDiscard, C("2m")}, {0, TM::kDiscard, C("6z")}},
       false},
  };
  for (const UnrelatedCase& c : cases) {
    SCOPED_TRACE(c.name);
    TablePlay t(c.wall);
    t.Deal();
    PlayAll(t, c.moves);
    const int s = c.moves.empty() ? 0 : 1;
    ASSERT_EQ(t.engine.phase(), Phase::kTurn);
    ASSERT_EQ(t.engine.Waiting(), s);
    ASSERT_EQ(t.engine.seat(s).PickCard, C("1z"));
    EXPECT_EQ(t.engine.offer().canHu, c.win);
    if (c.win) {
      t.Play(s, TM::kSelfWin);
      EXPECT_EQ(t.engine.outcome().winner, s);
      EXPECT_FALSE(t.engine.outcome().voided) << t.engine.outcome().voidReason;
    } else {
      EXPECT_EQ(t.Refusal(s, TM::kSelfWin), TableRefusal::kNotOffered);
    }
  }
  {
    SCOPED_TRACE("never on a discard");
    TablePlay t({"258m258p258s1566z", unrelated, "7z"});
    t.Deal();
    t.Play(0, TM::kDiscard, C("1z"));
    EXPECT_EQ(t.engine.phase(), Phase::kTurn);  // no offer: the other seat draws
    EXPECT_EQ(t.engine.Waiting(), 1);
  }
}

// ---- kongs: replacements and indicators -----------------------------------------------------

TEST(TableRules, KongsDrawTheReplacementsInOrderAndShowOneIndicatorEach) {
  // Three concealed kongs in the first turn, a fourth in the second, then a ready declaration
  // when every upper indicator is already shown.
  const WallPlan plan{"1111m2222m3333m5z", "789m258p258s1116z", "5z9p5z", "12345s6789s1p5z6z7z1z"};
  const HandWall wall = plan.Build();
  TablePlay t(plan);
  t.Deal();
  EXPECT_EQ(t.engine.offer().GangCount, 3);
  auto expectKong = [&](std::uint8_t option, std::size_t replacement) {
    t.Play(0, TableMove::kSelfKong, option);
    EXPECT_EQ(t.engine.seat(0).PickCard, wall.cards[replacement]);
    const std::size_t shown = replacement - 8;
    EXPECT_EQ(t.engine.ShownIndicators(),
              std::vector<std::uint8_t>(wall.cards.begin(), wall.cards.begin() + shown));
    for (int r = 0; r < 2; ++r) {
      const auto lizh = t.Records<LizhMJ13Data>(r, SC::LIZH);
      ASSERT_EQ(lizh.size(), 1u);
      EXPECT_EQ(lizh[0].RightCard, wall.cards[shown - 1]);
    }
  };
  expectKong(0, 10);
  expectKong(0, 11);
  expectKong(0, 12);
  EXPECT_EQ(t.engine.offer().GangCount, 0);
  t.Play(0, TableMove::kDiscard, C("7z"));
  t.Play(1, TableMove::kDiscard, C("9p"));
  ASSERT_EQ(t.engine.seat(0).PickCard, C("5z"));
  expectKong(0, 13);
  EXPECT_EQ(t.engine.seat(0).Melds(), 4);
  EXPECT_EQ(t.engine.LiveLeft(), 96u - 3u);  // three draws; replacements are dead wall
  // Five upper indicators shown: the declaration turns none.
  t.Play(0, TableMove::kDeclareReady, C("1z"));
  const auto lizh = t.Records<LizhMJ13Data>(0, SC::LIZH);
  ASSERT_EQ(lizh.size(), 1u);
  EXPECT_EQ(lizh[0].RightCard, 0);
  EXPECT_EQ(lizh[0].TingList[0], C("6z"));
  EXPECT_EQ(t.engine.ShownIndicators().size(), 5u);
  // Four kongs on the table: the other seat's triplet of the discard may pong, not kong.
  ASSERT_EQ(t.engine.phase(), Phase::kClaim);
  EXPECT_EQ(t.engine.offer().PongValue, C("1z"));
  EXPECT_EQ(t.engine.offer().GangCount, 0);
}

TEST(TableRules, AKongAfterFiveIndicatorsTurnsNone) {
  // The dealer's declaration and the other seat's first three kongs show all five; its fourth
  // kong still draws its replacement.
  const WallPlan plan{"456m789m234p11s34s", "1111m2222m3333m5z", "1z5z9p5z",
                      "12345s6789s1p5z6z7z1z"};
  const HandWall wall = plan.Build();
  TablePlay t(plan);
  t.Deal();
  t.Play(0, TableMove::kDeclareReady, C("1z"));
  for (int k = 0; k < 3; ++k) t.Play(1, TableMove::kSelfKong, 0);
  ASSERT_EQ(t.engine.ShownIndicators().size(), 5u);
  t.Play(1, TableMove::kDiscard, C("7z"));
  t.Play(0, TableMove::kDiscard, C("9p"));
  ASSERT_EQ(t.engine.seat(1).PickCard, C("5z"));
  t.Play(1, TableMove::kSelfKong, 0);
  EXPECT_EQ(t.engine.seat(1).PickCard, wall.cards[13]);
  EXPECT_EQ(t.engine.ShownIndicators().size(), 5u);
  EXPECT_TRUE(t.Records<LizhMJ13Data>(0, SC::LIZH).empty());
}

TEST(TableRules, RobbingAnAddedKong) {
  using TM = TableMove;
  TablePlay start(kAddedKong);
  start.Deal();
  PlayAll(start, {{0, TM::kDiscard, C("9s")},
                  {1, TM::kDiscard, C("2p")},
                  {0, TM::kPong, C("4z")},
                  {1, TM::kDiscard, C("8s")}});
  ASSERT_EQ(start.engine.offer().GangKind[0], 2);
  start.Play(0, TM::kSelfKong, 0);
  ASSERT_EQ(start.engine.phase(), Phase::kClaim);
  // 13p would chow a discarded 2p; robbing a kong offers the win alone.
  const CheckMJ13Data offer = start.engine.offer();
  EXPECT_TRUE(offer.canHu);
  EXPECT_EQ(offer.OutCard, C("2p"));
  EXPECT_EQ(offer.EatCount, 0);
  EXPECT_EQ(offer.PongValue, 0);
  EXPECT_EQ(offer.GangCount, 0);
  // No indicator and no replacement until the kong stands.
  EXPECT_EQ(start.engine.ShownIndicators().size(), 1u);
  EXPECT_EQ(start.engine.seat(0).PickCard, 0);
  EXPECT_EQ(start.Refusal(1, TM::kChow, 0, C("1z")), TableRefusal::kNotOffered);

  TablePlay robbed = start;
  robbed.Play(1, TM::kClaimWin);
  ASSERT_TRUE(robbed.engine.Ended());
  EXPECT_EQ(robbed.engine.outcome().winner, 1);
  EXPECT_FALSE(robbed.engine.outcome().selfDrawn);
  EXPECT_TRUE(Has(robbed.engine.outcome().patterns, kRobbedKong));

  TablePlay passed = start;
  passed.Play(1, TM::kPass);
  EXPECT_EQ(passed.engine.Waiting(), 0);
  EXPECT_EQ(passed.engine.ShownIndicators().size(), 2u);
  EXPECT_EQ(passed.engine.seat(0).PickCard, kAddedKong.Build().cards[10]);
}

// Disabled until the engine undoes a robbed kong: today its end record shows five 2p.
TEST(TableRules, ARobbedKongDoesNotStand) {
  using TM = TableMove;
  TablePlay t(kAddedKong);
  t.Deal();
  PlayAll(t, {{0, TM::kDiscard, C("9s")},
              {1, TM::kDiscard, C("2p")},
              {0, TM::kPong, C("4z")},
              {1, TM::kDiscard, C("8s")},
              {0, TM::kSelfKong, 0},
              {1, TM::kClaimWin}});
  ASSERT_TRUE(t.engine.Ended());
  EXPECT_EQ(t.engine.seat(0).EPGList[0], MK::PONG);
  const auto ends = t.Records<EndMJ13Data>(1, SC::END);
  ASSERT_EQ(ends.size(), 1u);
  int copies = 0;
  for (const EndMJ13Data::Player& p : ends[0].Data) {
    copies += static_cast<int>(std::count(p.HandCards.begin(), p.HandCards.end(), C("2p")));
    copies += static_cast<int>(std::count(p.EPGCards.begin(), p.EPGCards.end(), C("2p")));
    copies += p.PickCard == C("2p") ? 1 : 0;
  }
  EXPECT_EQ(copies, 4);
}

// ---- the end of the wall --------------------------------------------------------------------

TEST(TableRules, TheLastDrawTheLastDiscardAndADrawnHand) {
  {
    SCOPED_TRACE("the last draw");
    // The other seat waits on 2p or 5p; the only 2p it can draw is the wall's last card.
    TablePlay t({"222p555p369s1234z", "111m456m789m11p34p", "", "5p", "2p"});
    t.Deal();
    t.ExpireUntil([](const TableEngine& e) { return e.LiveLeft() == 0; });
    ASSERT_EQ(t.engine.phase(), Phase::kTurn);
    ASSERT_EQ(t.engine.Waiting(), 1);
    ASSERT_TRUE(t.engine.offer().canHu);
    t.Play(1, TableMove::kSelfWin);
    EXPECT_EQ(t.engine.outcome().winner, 1);
    EXPECT_TRUE(Has(t.engine.outcome().patterns, kLastDraw));
    EXPECT_TRUE(Has(t.engine.outcome().patterns, kSelfDrawn));
    EXPECT_FALSE(Has(t.engine.outcome().patterns, kLastDiscard));
  }
  // The dealer waits on 2p or 5p; the other seat draws the last 2p and throws it.
  const WallPlan lastDiscard{"111m456m789m11p34p", "222p555p369s1234z", "", "5p", "2p"};
  TablePlay start(lastDiscard);
  start.Deal();
  start.ExpireUntil([](const TableEngine& e) { return e.LiveLeft() == 0; });
  ASSERT_EQ(start.engine.Waiting(), 1);
  start.Play(1, TableMove::kDiscard, C("2p"));
  ASSERT_EQ(start.engine.phase(), Phase::kClaim);
  ASSERT_TRUE(start.engine.offer().canHu);
  {
    SCOPED_TRACE("the last discard");
    TablePlay t = start;
    t.Play(0, TableMove::kClaimWin);
    EXPECT_EQ(t.engine.outcome().winner, 0);
    EXPECT_TRUE(Has(t.engine.outcome().patterns, kLastDiscard));
    EXPECT_FALSE(Has(t.engine.outcome().patterns, kLastDraw));
  }
  {
    SCOPED_TRACE("a drawn hand");
    TablePlay t = start;
    t.Play(0, TableMove::kPass);
    ASSERT_TRUE(t.engine.Ended());
    EXPECT_EQ(t.engine.outcome().winner, -1);
    EXPECT_FALSE(t.engine.outcome().voided);
    for (int r = 0; r < 2; ++r) {
      const auto ends = t.Records<EndMJ13Data>(r, SC::END);
      ASSERT_EQ(ends.size(), 1u);
      EXPECT_EQ(ends[0].HuCount, 0);
      EXPECT_EQ(ends[0].Hu2Count, 0);
      EXPECT_EQ(ends[0].HuPlayerID, 0);
      EXPECT_EQ(ends[0].Data[0].HandCards, t.engine.seat(r).HandCards);
      EXPECT_EQ(ends[0].Data[1].HandCards, t.engine.seat(1 - r).HandCards);
    }
  }
}

// ---- specials -------------------------------------------------------------------------------

// Ready on 2p or 5p after the first draw; 5p, 9s, 7z and 3s have no copy in the live wall.
const WallPlan kMagicWall{"111m456m789m11p34p", "3333s258m147p166z", "1z9p", "5555p9999s7777z"};

// The dealer declares; the other seat throws its draw, and the dealer's next draw is due.
TablePlay ReadyDrawDue(int magicPercent) {
  TablePlay t(kMagicWall, magicPercent);
  t.Deal();
  t.Play(0, TableMove::kDeclareReady, C("1z"));
  t.Play(1, TableMove::kDiscard, C("9p"));
  return t;
}

TEST(TableRules, TheMagicChoice) {
  EXPECT_EQ(ReadyDrawDue(0).engine.phase(), Phase::kTurn);  // no chance, no choice

  TablePlay start = ReadyDrawDue(100);
  ASSERT_EQ(start.engine.phase(), Phase::kMagic);
  ASSERT_EQ(start.engine.Waiting(), 0);
  EXPECT_EQ(start.engine.seat(0).PickCard, 0);
  const auto magic = start.Records<MagicMJ13Data>(0, SC::MAGIC);
  ASSERT_EQ(magic.size(), 1u);
  EXPECT_TRUE(start.Records<MagicMJ13Data>(1, SC::MAGIC).empty());
  std::vector<std::uint8_t> listed;
  for (std::size_t i = 0; i < magic[0].list.size(); ++i) {
    if (magic[0].list[i]) listed.push_back(MagicMJ13Data::CardOf(i));
  }
  ASSERT_EQ(listed.size(), 9u);
  for (std::uint8_t absent : {C("5p"), C("9s"), C("7z"), C("3s")}) {
    EXPECT_FALSE(Has(listed, absent)) << int(absent);
  }
  const std::size_t live = start.engine.LiveLeft();

  auto choose = [](TablePlay& t, std::uint8_t card) {
    MagicMJ13Data m;
    m.card = card;
    return t.Send(0, MJ13Message::Build(ClientMJ13Code::MAGIC, m)).refusal;
  };
  TablePlay t = start;
  EXPECT_EQ(choose(t, C("5p")), TableRefusal::kNotOffered);
  EXPECT_EQ(t.Send(1, MJ13Message::Build(ClientMJ13Code::MAGIC, MagicMJ13Data{})).refusal,
            TableRefusal::kNotYourTurn);
  const std::uint8_t pick = listed.back();
  EXPECT_EQ(choose(t, pick), TableRefusal::kNone);
  EXPECT_EQ(t.engine.phase(), Phase::kTurn);
  EXPECT_EQ(t.engine.seat(0).PickCard, pick);
  EXPECT_EQ(t.engine.LiveLeft(), live - 1);
  // Once a hand: the next draw is an ordinary one.
  t.Play(0, TableMove::kDiscard, pick);
  t.ExpireUntil([](const TableEngine& e) {
    return e.phase() == Phase::kMagic || (e.phase() == Phase::kTurn && e.Waiting() == 0);
  });
  EXPECT_EQ(t.engine.phase(), Phase::kTurn);

  // Left to run out, the lowest offered card is drawn.
  TablePlay idle = start;
  idle.Expire();
  EXPECT_EQ(idle.engine.seat(0).PickCard, listed.front());
}

// The dealer declares on 2p or 5p (throwing its first draw); every other 2p and 5p sits in
// the other hand or the hidden dead wall, the cards the last opportunity turns up.
const WallPlan kLastChance{"111m456m789m11p34p", "2222p555p258m258s", "1z", "99s5p"};

TEST(TableRules, TheLastOpportunity) {
  const HandWall wall = kLastChance.Build();
  bool hit = false;
  bool miss = false;
  for (int seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TablePlay t(kLastChance, 0, seed);
    t.Deal();
    t.Play(0, TableMove::kDeclareReady, C("1z"));
    t.ExpireUntil([](const TableEngine& e) { return e.phase() == Phase::kOpportunity; });
    ASSERT_EQ(t.engine.phase(), Phase::kOpportunity);
    ASSERT_EQ(t.engine.Waiting(), 0);
    EXPECT_EQ(t.engine.LiveLeft(), 0u);
    const auto records = t.Records<OpportunityMJ13Data>(0, SC::OPPORTUNITY);
    ASSERT_EQ(records.size(), 1u);
    const OpportunityMJ13Data& o = records[0];
    // Ten cards the dealer has not seen: the other hand and the hidden dead wall.
    std::vector<std::uint8_t> unseen(t.engine.seat(1).HandCards.begin(),
                                     t.engine.seat(1).HandCards.end());
    unseen.insert(unseen.end(), wall.cards.begin() + 2, wall.cards.begin() + 14);
    for (std::uint8_t card : o.list) {
      const auto at = std::find(unseen.begin(), unseen.end(), card);
      ASSERT_NE(at, unseen.end()) << int(card);
      unseen.erase(at);
    }
    std::uint8_t expected = 3;
    for (std::uint8_t k = 0; k < 3 && expected == 3; ++k) {
      if (o.list[k] == C("2p") || o.list[k] == C("5p")) expected = k;
    }
    EXPECT_EQ(o.HuNO, expected);
    EXPECT_EQ(
        t.Send(1, MJ13Message::Build(ClientMJ13Code::OPPORTUNITY, OpportunityMJ13Data{})).refusal,
        TableRefusal::kNotYourTurn);
    t.Send(0, MJ13Message::Build(ClientMJ13Code::OPPORTUNITY, OpportunityMJ13Data{}));
    ASSERT_TRUE(t.engine.Ended());
    if (expected < 3) {
      hit = true;
      EXPECT_EQ(t.engine.outcome().winner, 0);
      EXPECT_TRUE(t.engine.outcome().selfDrawn);
      EXPECT_TRUE(Has(t.engine.outcome().patterns, kLastDraw));
      EXPECT_EQ(t.engine.seat(0).PickCard, o.list[expected]);
    } else {
      miss = true;
      EXPECT_EQ(t.engine.outcome().winner, -1);
    }
  }
  EXPECT_TRUE(hit);
  EXPECT_TRUE(miss);
}

TEST(TableRules, Donden) {
  using TM = TableMove;
  const WallPlan plan{"258m258p258s5667z", "111m456m789m11p34p", "9p1z9s"};
  {
    SCOPED_TRACE("the requester takes the other position and keeps its draw");
    TablePlay t(plan);
    t.Deal();
    const TableSeat dealer = t.engine.seat(0);
    const TableSeat other = t.engine.seat(1);
    t.Play(0, TM::kDonden);
    EXPECT_EQ(t.engine.phase(), Phase::kTurn);
    EXPECT_EQ(t.engine.Waiting(), 0);
    EXPECT_EQ(t.engine.seat(0).HandCards, other.HandCards);
    EXPECT_EQ(t.engine.seat(0).PickCard, dealer.PickCard);
    EXPECT_EQ(t.engine.seat(1).HandCards, dealer.HandCards);
    EXPECT_EQ(t.engine.seat(1).PickCard, 0);
    EXPECT_EQ(t.engine.offer().PickCard, dealer.PickCard);
    for (int r = 0; r < 2; ++r) {
      const auto d = t.Records<DondenMJ13Data>(r, SC::DONDEN);
      ASSERT_EQ(d.size(), 1u);
      EXPECT_EQ(d[0].Data[0].HandCards, t.engine.seat(r).HandCards);
      // No ready mark yet: the other position stays face down, its drawn card too.
      EXPECT_EQ(d[0].Data[1].HandCards[0], TableView::kHiddenCard);
      EXPECT_EQ(d[0].Data[1].PickCard, r == 1 ? TableView::kHiddenCard : 0);
    }
    for (int n = 2; n <= TableEngine::kMaxDondens; ++n) t.Play(0, TM::kDonden);
    EXPECT_EQ(t.engine.seat(0).dondens, 5);
    EXPECT_EQ(t.Refusal(0, TM::kDonden), TableRefusal::kDondenLimit);
    EXPECT_EQ(t.Refusal(1, TM::kDonden), TableRefusal::kNotYourTurn);
  }
  {
    SCOPED_TRACE("a ready mark and the discards change sides");
    TablePlay t(plan);
    t.Deal();
    t.Play(0, TM::kDiscard, C("9p"));
    t.Play(1, TM::kDeclareReady, C("1z"));
    ASSERT_EQ(t.engine.Waiting(), 0);
    const TableSeat other = t.engine.seat(1);
    t.Play(0, TM::kDonden);
    const TableSeat& me = t.engine.seat(0);
    EXPECT_TRUE(me.ready);
    EXPECT_FALSE(t.engine.seat(1).ready);
    EXPECT_EQ(me.HandCards, other.HandCards);
    EXPECT_EQ(me.pool, std::vector<std::uint8_t>{C("1z")});
    EXPECT_EQ(t.engine.seat(1).pool, std::vector<std::uint8_t>{C("9p")});
    // The mark opened the hands: the record shows both.
    const auto d = t.Records<DondenMJ13Data>(0, SC::DONDEN);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].Data[1].HandCards, t.engine.seat(1).HandCards);
    EXPECT_EQ(d[0].Data[0].TingMarkFlg, 1);
    // Now the requester's hand is the ready one.
    EXPECT_EQ(t.engine.offer().TingSelectCnt, 0);
    EXPECT_EQ(t.Refusal(0, TM::kDiscard, C("4m")), TableRefusal::kReadyDrawnOnly);
  }
}

TEST(TableRules, TheExchange) {
  const WallPlan plan{"258m258p258s5667z", "111m456m789m11p34p", "1z2z"};
  const HandWall wall = plan.Build();
  ChangeMJ13Data marks;
  marks.pos_card[0] = marks.pos_card[5] = 1;
  auto exchange = [](TablePlay& t, int seat, const ChangeMJ13Data& m) {
    return t.Send(seat, MJ13Message::Build(ClientMJ13Code::CHANGE, m)).refusal;
  };
  for (bool idle : {false, true}) {
    SCOPED_TRACE(idle ? "the other seat lets it run out" : "both answer");
    TablePlay t(plan);
    t.Send(0, MJ13Message::BuildReady());
    t.Send(1, MJ13Message::BuildReady());
    const TableSeat dealer = t.engine.seat(0);
    const TableSeat other = t.engine.seat(1);
    EXPECT_EQ(exchange(t, 0, marks), TableRefusal::kNone);
    EXPECT_EQ(exchange(t, 0, marks), TableRefusal::kAlreadyAnswered);
    EXPECT_EQ(t.engine.phase(), Phase::kExchange);
    if (idle) {
      t.Expire();
    } else {
      exchange(t, 1, ChangeMJ13Data{});
    }
    // The marked places take the live wall's first cards, in place; the rest stay.
    const auto changes = t.Records<ChangeMJ13Data>(0, SC::CHANGE);
    ASSERT_EQ(changes.size(), 1u);
    for (std::size_t i = 0; i < 13; ++i) {
      const std::uint8_t expected = i == 0   ? wall.cards[40]
                                    : i == 5 ? wall.cards[41]
                                             : dealer.HandCards[i];
      EXPECT_EQ(changes[0].pos_card[i], expected) << i;
    }
    auto sorted = changes[0].pos_card;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(t.engine.seat(0).HandCards, sorted);
    EXPECT_EQ(t.engine.seat(1).HandCards, other.HandCards);
    // The marked cards went back into the wall: 96 less the dealer's first draw.
    EXPECT_EQ(t.engine.LiveLeft(), 95u);
    EXPECT_EQ(t.engine.phase(), Phase::kTurn);
    EXPECT_EQ(t.engine.Waiting(), 0);
  }
}

// ---- time limits ----------------------------------------------------------------------------

struct LimitCase {
  std::string name;
  WallPlan wall;
  int magicPercent;
  std::function<void(TablePlay&)> reach;  // the choice starts at t.now
  Phase phase;
  std::int64_t limitMs;
  std::function<void(const TablePlay&)> expectDefault;
};

TEST(TableRules, EachTimeLimitPlaysItsDefaultExactlyWhenItRunsOut) {
  using TM = TableMove;
  const std::vector<LimitCase> cases = {
      {"the ready messages: the deal", kEveryClaim, 0, [](TablePlay&) {}, Phase::kWaitReady, 30000,
       [](const TablePlay& t) {
         EXPECT_EQ(t.Records<StartMJ13Data>(1, SC::START).size(), 1u);
         EXPECT_EQ(t.engine.phase(), Phase::kExchange);
       }},
      {"the exchange: none", kEveryClaim, 0,
       [](TablePlay& t) {
         t.Send(0, MJ13Message::BuildReady());
         t.Send(1, MJ13Message::BuildReady());
       },
       Phase::kExchange, 20000,
       [](const TablePlay& t) {
         EXPECT_EQ(t.engine.phase(), Phase::kTurn);
         EXPECT_EQ(t.engine.LiveLeft(), 95u);
         EXPECT_EQ(t.engine.seat(0).PickCard, C("3m"));
       }},
      {"a turn: the drawn card goes", kEveryClaim, 0, [](TablePlay& t) { t.Deal(); }, Phase::kTurn,
       20000,
       [](const TablePlay& t) {
         EXPECT_EQ(t.engine.seat(0).pool, std::vector<std::uint8_t>{C("3m")});
         EXPECT_EQ(t.engine.seat(0).PickCard, 0);
       }},
      {"a claim: passed", kEveryClaim, 0,
       [](TablePlay& t) {
         t.Deal();
         t.Play(0, TM::kDiscard, C("3m"));
       },
       Phase::kClaim, 20000,
       [](const TablePlay& t) {
         EXPECT_EQ(t.engine.Waiting(), 1);
         EXPECT_EQ(t.engine.phase(), Phase::kTurn);
         EXPECT_EQ(t.engine.seat(1).Melds(), 0);
       }},
      {"a donden's turn: the drawn card goes", kEveryClaim, 0,
       [](TablePlay& t) {
         t.Deal();
         t.Play(0, TM::kDonden);
       },
       Phase::kTurn, 20000,
       [](const TablePlay& t) {
         EXPECT_EQ(t.engine.seat(0).pool, std::vector<std::uint8_t>{C("3m")});
       }},
      {"the magic choice: the lowest card offered", kMagicWall, 100,
       [](TablePlay& t) {
         t.Deal();
         t.Play(0, TM::kDeclareReady, C("1z"));
         t.Play(1, TM::kDiscard, C("9p"));
       },
       Phase::kMagic, 25000,
       [](const TablePlay& t) {
         EXPECT_EQ(t.engine.phase(), Phase::kTurn);
         EXPECT_NE(t.engine.seat(0).PickCard, 0);
       }},
      {"the last opportunity: turned up", kLastChance, 0,
       [](TablePlay& t) {
         t.Deal();
         t.Play(0, TM::kDeclareReady, C("1z"));
         t.ExpireUntil([](const TableEngine& e) { return e.phase() == Phase::kOpportunity; });
       },
       Phase::kOpportunity, 15000, [](const TablePlay& t) { EXPECT_TRUE(t.engine.Ended()); }},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    TablePlay t(c.wall, c.magicPercent);
    c.reach(t);
    ASSERT_EQ(t.engine.phase(), c.phase);
    const std::int64_t start = t.now;
    const TableEngine before = t.engine;
    EXPECT_TRUE(t.TickAt(start + c.limitMs - 1).messages.empty());
    EXPECT_EQ(t.engine.phase(), c.phase);
    EXPECT_EQ(t.engine.offer(), before.offer());
    EXPECT_FALSE(t.TickAt(start + c.limitMs).messages.empty());
    c.expectDefault(t);
  }
}

// The host plays a table's default at the deadline itself, and a seat that left gets nothing.
TEST(TableRules, TheHostPlaysALimitAtItsDeadlineAndForgetsALeftSeat) {
  std::vector<std::pair<TableHost::Session, std::uint8_t>> sent;
  TableHost host(
      {[&](TableHost::Session s, const ParameterTable& event) {
         const auto opened = MJ13Message::Open(event);
         sent.push_back({s, opened ? opened->code : std::uint8_t{0}});
       },
       {},
       {}},
      [] { return std::unique_ptr<SeatBot>(); }, [] { return TablePlay::SeedOf(1); });
  host.Open(7, 8, {}, 1000);
  host.Tick(1000 + 30000 - 1);
  EXPECT_TRUE(sent.empty());
  host.Tick(1000 + 30000);
  const std::vector<std::pair<TableHost::Session, std::uint8_t>> deal = {
      {7, static_cast<std::uint8_t>(SC::START)}, {8, static_cast<std::uint8_t>(SC::START)}};
  EXPECT_EQ(sent, deal);
  host.Leave(8);
  sent.clear();
  host.Tick(1000 + 30000 + 20000);  // the exchange runs out: changes and the dealer's draw
  EXPECT_FALSE(sent.empty());
  for (const auto& [session, code] : sent) EXPECT_EQ(session, 7u) << int(code);
}

}  // namespace
}  // namespace mj::server::test

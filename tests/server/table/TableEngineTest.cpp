/*
 * Drives the table engine as a server would, one input at a time, and checks what it sends, what
 * it refuses and the state it keeps. Small builders make seeds and operations, and Reach plays
 * timed-out defaults over many seeds until a wanted state turns up, so most forged-input tests
 * start from a real hand. Engines are values: a helper copies one, tries an input on the copy and
 * compares it with another, so one start state serves many cases. The later tests follow single
 * hands through ready, exchange, turns and end, and the last one feeds damaged text to the hand
 * log parser.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "protocol/Card.h"
#include "protocol/ChangeMJ13Data.h"
#include "protocol/CheckMJ13Data.h"
#include "protocol/EndMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "protocol/MagicMJ13Data.h"
#include "protocol/OpportunityMJ13Data.h"
#include "protocol/SelectMJ13Data.h"
#include "protocol/StartMJ13Data.h"
#include "server/rules/HandAnalysis.h"
#include "server/table/HandLog.h"
#include "server/table/TableEngine.h"
#include "server/table/TableMoves.h"
#include "server/table/WallPlan.h"

namespace mj::server {
namespace {

using CC = ClientMJ13Code;
using Act = SelectMJ13Data::ActionCode;
using Phase = TableEngine::Phase;

// The same number gives the same seed, and so the same deal, which keeps the tests repeatable. The
// low 16 bits of n fill the first two bytes: 300 becomes 44 and 1, so seeds differ for n from 0 to
// 65535.
SeedRandom::Seed SeedOf(int n) {
  SeedRandom::Seed seed{};
  seed[0] = static_cast<std::uint8_t>(n);
  seed[1] = static_cast<std::uint8_t>(n >> 8);
  seed[2] = 0xc3;
  return seed;
}

// The default time lies after the 1000 at which the tests start their engines. Time limits are
// tested with ticks, through Expire or built by hand.
TableInput Op(int seat, ParameterTable params, std::int64_t now = 2000) {
  return {TableInput::Kind::kOperation, seat, now, std::move(params)};
}

// What p0 and p1 mean depends on the action: a discard puts its card in p0, while a chow puts the
// option in p0 and the card to discard in p1. The third parameter stays zero.
ParameterTable Select(CC code, std::uint8_t action, std::uint8_t p0 = 0, std::uint8_t p1 = 0) {
  SelectMJ13Data sel;
  sel.Action = action;
  sel.SelectParameter = {p0, p1, 0};
  return MJ13Message::Build(code, sel);
}

// Lets the time of the current choice run out, so the table plays its default.
TableStep Expire(TableEngine& engine) {
  // The tick carries the deadline itself, the earliest time at which the default is played; one
  // unit less does nothing, as the time limit test checks.
  return engine.Apply({TableInput::Kind::kTick, 0, engine.deadline(), {}});
}

// A card code that neither the seat's hand nor its drawn card holds.
std::uint8_t NotHeld(const TableSeat& seat) {
  for (std::uint8_t c : {1, 2, 3, 11, 12, 21, 22, 31, 32, 33}) {
    if (c != seat.PickCard && seat.CountInHand(c) == 0) return c;
  }
  // Reached only when all ten candidates are held. Zero is also what PickCard reads when no card
  // is drawn, so it names no card.
  return 0;
}

// Keeps the order of the messages and copies each record out, so the result does not depend on the
// step it came from. A message that does not open is passed over without a failure, so callers
// check the number of records they get.
std::vector<ParameterTable> RecordsOf(const std::vector<TableMessage>& messages, int seat,
                                      std::uint8_t code) {
  std::vector<ParameterTable> out;
  for (const TableMessage& m : messages) {
    const auto opened = MJ13Message::Open(m.event);
    if (opened && m.seat == seat && opened->code == code) out.push_back(*opened->record);
  }
  return out;
}

// More inputs than any hand takes.
constexpr int kMaxSteps = 1000;

// Expires choices from the start until the predicate holds, over seeds from `first` on.
TableEngine Reach(const std::function<bool(const TableEngine&)>& holds, int first = 0) {
  // Tries up to 400 seeds. No ready or exchange message is sent here: those waits run out like the
  // others, so the state reached is one where both seats were idle throughout.
  for (int n = first; n < first + 400; ++n) {
    TableEngine engine(SeedOf(n), {}, 1000);
    // Bounded: a table that stops playing its defaults fails here instead of hanging.
    for (int step = 0; step < kMaxSteps && !engine.Ended(); ++step) {
      // Tested before the next expiry, so the engine comes back with the matching choice still
      // open. An ended hand is never offered to the predicate, because the loop condition stops
      // first.
      if (holds(engine)) return engine;
      Expire(engine);
    }
  }
  // This marks the test as failed but does not stop it, so a fresh engine is still returned for
  // the caller to go on with.
  ADD_FAILURE() << "no seed reaches the state";
  return TableEngine(SeedOf(0), {}, 1000);
}

// A refused operation changes nothing: the engine then goes on exactly as a copy taken before.
void ExpectRefusedAndUnchanged(TableEngine& engine, const TableInput& forged) {
  // The copy has to be taken before the forged input is applied, or there would be nothing
  // untouched to compare with.
  TableEngine before = engine;
  const TableStep step = engine.Apply(forged);
  EXPECT_TRUE(step.Refused());
  EXPECT_TRUE(step.messages.empty());
  EXPECT_EQ(engine.phase(), before.phase());
  // Expiring a second copy leaves the caller's engine where it was, so a test can send further
  // inputs to the same engine after this check. Comparing the messages of the next default shows
  // changes that the phase alone would not.
  TableEngine after = engine;
  EXPECT_EQ(Expire(after).messages, Expire(before).messages);
}

// The input is a function of the engine because the seat and the cards to use are known only once
// a state has been reached.
struct Forged {
  std::string name;
  std::function<TableInput(const TableEngine&)> input;
};

// Each case runs on its own copy of the start, so an input wrongly accepted in one case cannot
// disturb the next. The name in the trace tells which case failed.
void RefuseEach(TableEngine& start, const std::vector<Forged>& cases) {
  for (const Forged& f : cases) {
    SCOPED_TRACE(f.name);
    TableEngine engine = start;
    ExpectRefusedAndUnchanged(engine, f.input(engine));
  }
}

TEST(TableEngineForged, OperationsInAnOwnTurnThatWereNotOffered) {
  TableEngine turn = Reach([](const TableEngine& e) {
    if (e.phase() != Phase::kTurn) return false;
    const TableSeat& me = e.seat(e.Waiting());
    // No win on offer and no kong, so every one of those below is forged.
    const Hand held = me.Cards14();
    // Without melds there is no pong to extend to a kong, and without four alike in the fourteen
    // cards there is no concealed kong either.
    return !HandAnalysis::IsComplete(held) && me.Melds() == 0 &&
           std::none_of(held.Counts().begin(), held.Counts().end(),
                        [](std::uint8_t n) { return n == 4; });
  });
  const auto actor = [](const TableEngine& e) { return e.Waiting(); };
  const auto other = [](const TableEngine& e) { return 1 - e.Waiting(); };
  RefuseEach(
      turn,
      {
          {"discard out of turn",
           [&](const TableEngine& e) {
             // The card is one the other seat does hold, so the turn is the only thing wrong with
             // this operation.
             return Op(other(e), Select(CC::OWN_TURN, Act::DISCARD, e.seat(other(e)).HandCards[5]));
           }},
          {"discard of a card not held",
           [&](const TableEngine& e) {
             return Op(actor(e), Select(CC::OWN_TURN, Act::DISCARD, NotHeld(e.seat(actor(e)))));
           }},
          {"discard of no card",
           [&](const TableEngine& e) {
             return Op(actor(e), Select(CC::OWN_TURN, Act::DISCARD, 10));
           }},
          {"win not offered",
           [&](const TableEngine& e) { return Op(actor(e), Select(CC::OWN_TURN, Act::WIN)); }},
          {"kong not offered",
           [&](const TableEngine& e) { return Op(actor(e), Select(CC::OWN_TURN, Act::KONG, 0)); }},
          {"ready with a discard not offered",
           [&](const TableEngine& e) {
             return Op(actor(e), Select(CC::OWN_TURN, Act::READY, NotHeld(e.seat(actor(e)))));
           }},
          {"chow in an own turn",
           [&](const TableEngine& e) { return Op(actor(e), Select(CC::ANSWER, Act::CHOW, 0, 1)); }},
          {"pass in an own turn",
           [&](const TableEngine& e) { return Op(actor(e), Select(CC::ANSWER, Act::PASS)); }},
          {"donden out of turn",
           [&](const TableEngine& e) { return Op(other(e), Select(CC::DONDEN, Act::DONDEN)); }},
          {"donden code with a discard",
           [&](const TableEngine& e) {
             // The drawn card would be a proper discard under the own-turn code, so the refusal
             // must come from the mismatch between message code and action.
             return Op(actor(e), Select(CC::DONDEN, Act::DISCARD, e.seat(actor(e)).PickCard));
           }},
          {"magic choice not offered",
           [&](const TableEngine& e) {
             MagicMJ13Data m;
             m.card = e.seat(actor(e)).PickCard;
             return Op(actor(e), MJ13Message::Build(CC::MAGIC, m));
           }},
          {"last opportunity not offered",
           [&](const TableEngine& e) {
             return Op(actor(e), MJ13Message::Build(CC::OPPORTUNITY, OpportunityMJ13Data{}));
           }},
          {"second ready message",
           [&](const TableEngine& e) { return Op(actor(e), MJ13Message::BuildReady()); }},
          {"exchange after the deal",
           [&](const TableEngine& e) {
             return Op(actor(e), MJ13Message::Build(CC::CHANGE, ChangeMJ13Data{}));
           }},
          {"a seat that does not exist",
           [&](const TableEngine& e) {
             // The table has seats 0 and 1. The rest of the operation is what the waiting seat
             // could send, which leaves the seat number as its one fault.
             return Op(2, Select(CC::OWN_TURN, Act::DISCARD, e.seat(actor(e)).PickCard));
           }},
      });
}

TEST(TableEngineForged, RecordsThatDoNotDecode) {
  TableEngine turn = Reach([](const TableEngine& e) { return e.phase() == Phase::kTurn; });
  const int s = turn.Waiting();
  // The damaged records start from a discard that would be accepted and have one field changed, so
  // the refusal can be put down to that field.
  ParameterTable shortParameter = Select(CC::OWN_TURN, Act::DISCARD, turn.seat(s).PickCard);
  // The record is nested under key 1. This is a copy, so each edit has to be put back into the
  // outer table with Set.
  ParameterTable inner = *shortParameter.Find<ParameterTable>(1);
  // One parameter byte in place of the three that Select writes.
  inner.Set(2, std::vector<std::uint8_t>{turn.seat(s).PickCard});
  shortParameter.Set(1, NestedTable(inner));
  ParameterTable actionAsInt = Select(CC::OWN_TURN, Act::DISCARD, turn.seat(s).PickCard);
  inner = *actionAsInt.Find<ParameterTable>(1);
  // The type is what matters here: Select writes the action as a single byte, not as a 32-bit
  // integer.
  inner.Set(1, std::int32_t{7});
  actionAsInt.Set(1, NestedTable(inner));
  const std::vector<std::pair<std::string, ParameterTable>> cases = {
      {"no code", ParameterTable{{1, NestedTable()}}},
      {"code as a 32-bit integer", ParameterTable{{0, std::int32_t{11}}}},
      {"no record", ParameterTable{{0, std::uint8_t{11}}}},
      {"record as a byte", ParameterTable{{0, std::uint8_t{11}}, {1, std::uint8_t{7}}}},
      {"empty record", ParameterTable{{0, std::uint8_t{11}}, {1, NestedTable()}}},
      {"parameters too short", shortParameter},
      {"action as a 32-bit integer", actionAsInt},
      {"unknown code", ParameterTable{{0, std::uint8_t{99}}, {1, NestedTable()}}},
  };
  for (const auto& [name, params] : cases) {
    SCOPED_TRACE(name);
    TableEngine engine = turn;
    ExpectRefusedAndUnchanged(engine, Op(s, params));
  }
}

TEST(TableEngineForged, AnswersToAnOfferedDiscard) {
  // A discard on offer for which the claimer has neither a pong nor a win.
  TableEngine claim = Reach([](const TableEngine& e) {
    if (e.phase() != Phase::kClaim) return false;
    const TableSeat& me = e.seat(e.Waiting());
    const std::uint8_t out = e.seat(1 - e.Waiting()).pool.back();
    // Fewer than two copies in hand rule out a pong, and a kong from the discard as well. The win
    // is judged on the hand with the offered card added to it.
    return me.CountInHand(out) < 2 && !HandAnalysis::IsComplete(me.Cards14(out));
  });
  const auto claimer = [](const TableEngine& e) { return e.Waiting(); };
  RefuseEach(
      claim,
      {
          {"pong not offered",
           [&](const TableEngine& e) {
             return Op(claimer(e), Select(CC::ANSWER, Act::PONG, e.seat(claimer(e)).HandCards[12]));
           }},
          {"chow option beyond those offered",
           [&](const TableEngine& e) {
             // A card can complete a run in at most three ways, as its low, middle or high card: a
             // 5 goes with 67, 46 or 34. Options count from 0, so 3 lies beyond the offer whatever
             // the hand.
             return Op(claimer(e),
                       Select(CC::ANSWER, Act::CHOW, 3, e.seat(claimer(e)).HandCards[12]));
           }},
          {"win not offered",
           [&](const TableEngine& e) { return Op(claimer(e), Select(CC::OWN_TURN, Act::WIN)); }},
          {"kong not offered",
           [&](const TableEngine& e) {
             return Op(claimer(e), Select(CC::OWN_TURN, Act::KONG, 0));
           }},
          {"answer from the discarder",
           [&](const TableEngine& e) { return Op(1 - claimer(e), Select(CC::ANSWER, Act::PASS)); }},
          {"discard instead of an answer",
           [&](const TableEngine& e) {
             return Op(claimer(e),
                       Select(CC::OWN_TURN, Act::DISCARD, e.seat(claimer(e)).HandCards[12]));
           }},
      });
  // A chow whose discard is a card the hand does not hold.
  TableEngine chow = Reach([](const TableEngine& e) {
    if (e.phase() != Phase::kClaim) return false;
    const std::uint8_t out = e.seat(1 - e.Waiting()).pool.back();
    const TableSeat& me = e.seat(e.Waiting());
    // Looks for a discard that is the low end of a run. Codes from 30 up are honours and form
    // none; a 7 still needs 8 and 9, but an 8 would need a 10, which does not exist.
    return out < 30 && out % 10 <= 7 && me.CountInHand(out + 1) > 0 && me.CountInHand(out + 2) > 0;
  });
  const int s = chow.Waiting();
  // The run itself can be made, so the missing card to discard is what has to cause the refusal.
  ExpectRefusedAndUnchanged(chow, Op(s, Select(CC::ANSWER, Act::CHOW, 0, NotHeld(chow.seat(s)))));
  // The second answer to the same offer.
  TableEngine twice = claim;
  const int c = twice.Waiting();
  // RefuseEach worked on copies, so the offer is still open here. The first pass must be accepted,
  // or the second would prove nothing about repeated answers.
  ASSERT_FALSE(twice.Apply(Op(c, Select(CC::ANSWER, Act::PASS))).Refused());
  ExpectRefusedAndUnchanged(twice, Op(c, Select(CC::ANSWER, Act::PASS)));
}

TEST(TableEngineForged, ExchangeAndReadyMessages) {
  TableEngine engine(SeedOf(3), {}, 1000);
  ASSERT_FALSE(engine.Apply(Op(0, MJ13Message::BuildReady())).Refused());
  ExpectRefusedAndUnchanged(engine, Op(0, MJ13Message::BuildReady()));
  // Seat 1 has not reported ready yet, so the exchange has not begun and even an empty one comes
  // too early.
  ExpectRefusedAndUnchanged(engine, Op(0, MJ13Message::Build(CC::CHANGE, ChangeMJ13Data{})));
  ASSERT_FALSE(engine.Apply(Op(1, MJ13Message::BuildReady())).Refused());
  ASSERT_EQ(engine.phase(), Phase::kExchange);
  ChangeMJ13Data marks;
  // A mark is 0 to keep a card or 1 to replace it; 2 must be refused, not read as a set mark.
  marks.pos_card[0] = 2;
  ExpectRefusedAndUnchanged(engine, Op(1, MJ13Message::Build(CC::CHANGE, marks)));
  ParameterTable shortMarks = MJ13Message::Build(CC::CHANGE, ChangeMJ13Data{});
  // Twelve marks where a hand has thirteen places.
  shortMarks.Set(
      1, NestedTable(ParameterTable{{0, std::uint8_t{0}}, {1, std::vector<std::uint8_t>(12, 0)}}));
  ExpectRefusedAndUnchanged(engine, Op(1, shortMarks));
  // No marks at all is a valid answer: the seat keeps its hand. Seat 0 has yet to answer, so the
  // exchange is still open and the repeat below is refused as a second answer.
  ASSERT_FALSE(engine.Apply(Op(1, MJ13Message::Build(CC::CHANGE, ChangeMJ13Data{}))).Refused());
  ExpectRefusedAndUnchanged(engine, Op(1, MJ13Message::Build(CC::CHANGE, ChangeMJ13Data{})));
}

// The exchange replaces exactly the marked places, in place, from the live wall.
TEST(TableEngine, TheExchangeReplacesTheMarkedPlaces) {
  TableEngine engine(SeedOf(9), {}, 1000);
  // The wall the client's count starts from.
  EXPECT_EQ(engine.LiveLeft(), HandWall::kLiveCards);
  engine.Apply(Op(0, MJ13Message::BuildReady()));
  engine.Apply(Op(1, MJ13Message::BuildReady()));
  const auto before = engine.seat(0).HandCards;
  ChangeMJ13Data marks;
  // The third, eighth and last places, so both ends of the marked range and unmarked places in
  // between are covered.
  marks.pos_card[2] = marks.pos_card[7] = marks.pos_card[12] = 1;
  engine.Apply(Op(0, MJ13Message::Build(CC::CHANGE, marks)));
  const TableStep step = engine.Apply(Op(1, MJ13Message::Build(CC::CHANGE, ChangeMJ13Data{})));
  const auto changes = RecordsOf(step.messages, 0, 3);
  ASSERT_EQ(changes.size(), 1u);
  const auto change = ChangeMJ13Data::ToData(changes[0]);
  ASSERT_TRUE(change);
  for (std::size_t i = 0; i < 13; ++i) {
    // Only unmarked places are compared. A replacement may be another copy of the same card, so a
    // marked place that looks unchanged would prove nothing.
    if (marks.pos_card[i] == 0) {
      EXPECT_EQ(change->pos_card[i], before[i]) << i;
    }
  }
  // Of 136 cards, 14 are set aside and 26 dealt, which leaves 96. The dealer's draw makes it 95;
  // the three replaced cards do not lower the count.
  EXPECT_EQ(engine.LiveLeft(), 96u - 1u);  // the dealer has drawn
}

// Each limit: nothing before it, the default at it.
TEST(TableEngine, TimeLimitsPlayTheDefaultOnlyWhenTheyRunOut) {
  TableEngine engine(SeedOf(4), {}, 1000);
  for (int step = 0; step < 6 && !engine.Ended(); ++step) {
    // Read anew for each step, since playing a default opens another choice with its own limit.
    const std::int64_t deadline = engine.deadline();
    const Phase phase = engine.phase();
    EXPECT_TRUE(engine.Apply({TableInput::Kind::kTick, 0, deadline - 1, {}}).messages.empty());
    EXPECT_EQ(engine.phase(), phase);
    EXPECT_FALSE(engine.Apply({TableInput::Kind::kTick, 0, deadline, {}}).messages.empty());
  }
  // An idle turn discards the drawn card.
  TableEngine turn = Reach([](const TableEngine& e) { return e.phase() == Phase::kTurn; });
  const int s = turn.Waiting();
  // Read before the limit runs out, because the discard resets PickCard to zero.
  const std::uint8_t pick = turn.seat(s).PickCard;
  Expire(turn);
  EXPECT_EQ(turn.seat(s).PickCard, 0);
  EXPECT_EQ(turn.seat(s).pool.back(), pick);
}

// The deal commits to the seed, the end reveals it, and the client's decoders still read both
// records; the documented generator rebuilds the dealt hands from the revealed seed.
TEST(TableEngine, TheDealCommitsToTheSeedAndTheEndRevealsIt) {
  const SeedRandom::Seed seed = SeedOf(21);
  TableEngine engine(seed, {}, 1000);
  engine.Apply(Op(0, MJ13Message::BuildReady()));
  const TableStep deal = engine.Apply(Op(1, MJ13Message::BuildReady()));
  const auto starts = RecordsOf(deal.messages, 0, 2);
  ASSERT_EQ(starts.size(), 1u);
  const auto* commitment = starts[0].Find<std::vector<std::uint8_t>>(TableEngine::kSeedKeyStart);
  ASSERT_NE(commitment, nullptr);
  const SeedRandom::Seed expected = SeedRandom::Commitment(seed);
  // The form of std::equal with both ends given also fails when the lengths differ, so a shortened
  // commitment cannot pass.
  EXPECT_TRUE(std::equal(commitment->begin(), commitment->end(), expected.begin(), expected.end()));
  const auto start = StartMJ13Data::ToData(starts[0]);
  ASSERT_TRUE(start);

  // Repeats the engine's draws in the same order. The two results of Uniform(6) are not used here,
  // but they must still be drawn: leaving them out would shift the generator and give another
  // shuffle.
  SeedRandom random(seed);
  const int dealer = static_cast<int>(random.Uniform(2));
  random.Uniform(6);
  random.Uniform(6);
  std::vector<std::uint8_t> wall;
  for (int i = 0; i < 34; ++i) wall.insert(wall.end(), 4, Card::Code(i));
  random.Shuffle(wall);
  std::array<std::uint8_t, 13> mine{};
  // The first 14 cards are set aside, the dealer's 13 are at 14 to 26 and the other seat's at 27
  // to 39. Seat 0's hand therefore starts at 14 or 27, depending on who deals.
  std::copy_n(wall.begin() + (dealer == 0 ? 14 : 27), 13, mine.begin());
  // The start record shows the hand in sorted order, not in the order of the wall.
  std::sort(mine.begin(), mine.end());
  EXPECT_EQ(start->HandCards[0], mine);
  EXPECT_EQ(start->RightCard, wall[0]);
  EXPECT_EQ(engine.dealer(), dealer);

  std::vector<TableMessage> all;
  // Both seats idle to the end. The messages of all steps are gathered, so the check below also
  // catches an end record sent twice to one seat.
  for (int n = 0; n < kMaxSteps && !engine.Ended(); ++n) {
    TableStep step = Expire(engine);
    all.insert(all.end(), step.messages.begin(), step.messages.end());
  }
  for (int s = 0; s < 2; ++s) {
    const auto ends = RecordsOf(all, s, 7);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(EndMJ13Data::ToData(ends[0]));
    const auto* revealed = ends[0].Find<std::vector<std::uint8_t>>(TableEngine::kSeedKeyEnd);
    ASSERT_NE(revealed, nullptr);
    EXPECT_TRUE(std::equal(revealed->begin(), revealed->end(), seed.begin(), seed.end()));
  }
}

// The opponent's cards travel face down until a ready mark opens the hands.
TEST(TableEngine, TheOpponentsDrawIsHiddenUntilAReadyMark) {
  TableEngine engine(SeedOf(5), {}, 1000);
  engine.Apply(Op(0, MJ13Message::BuildReady()));
  engine.Apply(Op(1, MJ13Message::BuildReady()));
  const TableStep step = Expire(engine);  // the exchange ran out: the dealer draws
  // Watches from the seat that does not draw, the one the card must be hidden from.
  const int other = 1 - engine.dealer();
  const auto tips = RecordsOf(step.messages, other, 13);
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0].GetByte(2), TableEngine::kHiddenCard);
  EXPECT_TRUE(RecordsOf(step.messages, other, 4).empty());
}

// A win the scorer cannot score is never paid at a guess: the hand ends as drawn for both
// seats and moves nothing.
TEST(TableEngine, AWinThatDoesNotScoreVoidsTheHand) {
  // Seat 0 deals with 123m 456m 789m 123p 5p and draws the other 5p: a self-drawn win.
  const HandWall wall = test::WallPlan{"123456789m1235p", "147m258p369s1234z", "5p"}.Build();
  TableEngine engine(wall, SeedOf(1), {.stake = 5, .magicPercent = 0}, 1000);
  // Fails for any hand. The win is still offered below, so the offer does not depend on the
  // scorer, and the failure shows only once the win is taken.
  engine.SetScorer(
      [](const Hand&, const WinContext&) -> Result<HandScore> { return Error("no reading"); });
  engine.Apply(Op(0, MJ13Message::BuildReady()));
  engine.Apply(Op(1, MJ13Message::BuildReady()));
  // Empty exchanges keep the planned hands as they are; replacing a card would break up the win.
  engine.Apply(Op(0, MJ13Message::Build(CC::CHANGE, ChangeMJ13Data{})));
  engine.Apply(Op(1, MJ13Message::Build(CC::CHANGE, ChangeMJ13Data{})));
  ASSERT_EQ(engine.phase(), Phase::kTurn);
  ASSERT_TRUE(engine.offer().canHu);
  const TableStep step = engine.Apply(Op(0, TableMoveRows::Select(TableMove::kSelfWin)));
  ASSERT_FALSE(step.Refused()) << step.refusal;
  EXPECT_TRUE(engine.Ended());
  EXPECT_TRUE(engine.outcome().voided);
  // A voided hand has the same winner value as a drawn one, so voided is what tells the two apart.
  EXPECT_EQ(engine.outcome().winner, -1);
  EXPECT_EQ(engine.outcome().amount, 0);
  // The scorer's own error text must be carried into the reason, so that the cause can be found
  // afterwards.
  EXPECT_NE(engine.outcome().voidReason.find("no reading"), std::string::npos);
  for (int s = 0; s < 2; ++s) {
    const auto ends = RecordsOf(step.messages, s, 7);
    ASSERT_EQ(ends.size(), 1u);
    const auto end = EndMJ13Data::ToData(ends[0]);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->HuCount, 0);
    EXPECT_EQ(end->Hu2Count, 0);
  }
}

TEST(HandLog, RefusesWhatIsNotALog) {
  // A log with no inputs yet, shown to parse before use. The bad texts that add a line to it can
  // then be refused only because of that line.
  const std::string good = HandLog(SeedOf(1), {}, 5).Text();
  EXPECT_TRUE(HandLog::Parse(good).ok());
  const std::vector<std::string> bad = {
      "",
      "mjhand 2\n",
      good.substr(0, good.find("config")),
      good + "op 0 10 zz\n",
      good + "op 3 10 00\n",
      good + "op 0 10 0501\n",
      good + "tick\n",
      good + "jump 10\n",
  };
  for (const std::string& text : bad) EXPECT_FALSE(HandLog::Parse(text).ok()) << text;
}

}  // namespace
}  // namespace mj::server

/*
 * Runs one two-seat hand of mahjong as a state machine, from the ready messages to the end record,
 * and returns the events to send. An operation is decoded, matched against the phase's rule and
 * the open offer, and played only if both accept it; a tick plays a default move once the deadline
 * has passed. Draws and discards feed each other: a draw opens a turn offer, a discard opens a
 * claim offer, and an offer with nothing in it goes straight on to the next draw. The offer last
 * sent is kept, because the answer is checked against it and a returning seat gets it again. Later
 * shuffles and chances use one seeded generator, so the order of calls on it is part of the
 * result.
 */
#include "server/table/TableEngine.h"

#include <algorithm>
#include <utility>

#include "protocol/Card.h"
#include "protocol/ChangeMJ13Data.h"
#include "protocol/DondenMJ13Data.h"
#include "protocol/EndMJ13Data.h"
#include "protocol/LizhMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "protocol/MagicMJ13Data.h"
#include "protocol/OpportunityMJ13Data.h"
#include "protocol/RecordCodec.h"
#include "protocol/SelectMJ13Data.h"
#include "protocol/SnapshotMJ13Data.h"
#include "protocol/StartMJ13Data.h"
#include "protocol/TipsMJ13Data.h"
#include "rules/PackedMelds.h"
#include "rules/Payout.h"
#include "server/rules/HandAnalysis.h"
#include "server/rules/HandScorer.h"
#include "server/rules/WinContext.h"
#include "server/table/EndRecord.h"

namespace mj::server {

namespace {

using SC = ServerMJ13Code;
using CC = ClientMJ13Code;
using Act = SelectMJ13Data::ActionCode;

constexpr std::uint8_t Code(SC c) { return static_cast<std::uint8_t>(c); }

}  // namespace

// The wall draw and the later shuffles and chances share random_, so one seed with the same inputs
// replays the same hand.
TableEngine::TableEngine(const SeedRandom::Seed& seed, Config config, std::int64_t startMs)
    : seed_(seed), config_(config), random_(seed), nowMs_(startMs) {
  Setup(HandWall::Draw(random_));
}

// The wall is taken as given and random_ is not used to draw one, so the seed here serves the
// shuffles and chances during play.
TableEngine::TableEngine(const HandWall& wall, const SeedRandom::Seed& seed, Config config,
                         std::int64_t startMs)
    : seed_(seed), config_(config), random_(seed), nowMs_(startMs) {
  Setup(wall);
}

void TableEngine::Setup(const HandWall& wall) {
  // The mask keeps the dealer at 0 or 1, whatever the wall holds, since it indexes the two-seat
  // arrays.
  dealer_ = wall.dealer & 1;
  dice_ = wall.dice;
  std::copy_n(wall.cards.begin(), dead_.size(), dead_.begin());
  for (int s = 0; s < 2; ++s) {
    const int seatNo = s == 0 ? dealer_ : Other(dealer_);
    auto& hand = seats_[static_cast<std::size_t>(seatNo)].HandCards;
    std::copy_n(wall.cards.begin() + (s == 0 ? HandWall::kDealerHand : HandWall::kOtherHand), 13,
                hand.begin());
    std::sort(hand.begin(), hand.end());
  }
  // Drawn from the back: the next card is live_.back(), the card at wall place 40 first.
  live_.assign(wall.cards.rbegin(), wall.cards.rend() - HandWall::kLive);
  // Counts the indicators face up and is also the dead wall place of the next one: places 0 to 4
  // are the upper indicators, 5 to 9 the ones under them, 10 to 13 the kong replacements.
  shownUpper_ = 1;
  deadlineMs_ = nowMs_ + kReadyWaitMs;
}

// The one seat whose answer is awaited, or -1 when both may answer (ready, exchange) or the hand
// has ended.
int TableEngine::Waiting() const {
  switch (phase_) {
    case Phase::kTurn:
    case Phase::kClaim:
    case Phase::kMagic:
    case Phase::kOpportunity:
      return actor_;
    default:
      return -1;
  }
}

std::vector<std::uint8_t> TableEngine::ShownIndicators() const {
  return {dead_.begin(), dead_.begin() + shownUpper_};
}

// The clock moves forward only; an input stamped earlier is played at the latest time seen, so new
// deadlines are not set in the past. A tick needs no seat, so it is handled before the seat check.
TableStep TableEngine::Apply(const TableInput& input) {
  if (input.nowMs > nowMs_) nowMs_ = input.nowMs;
  if (input.kind == TableInput::Kind::kTick) return Tick(nowMs_);
  if (input.seat != 0 && input.seat != 1) return {{}, TableRefusal::kNoSuchSeat};
  return Operation(input);
}

// Decode and Check are const, so a refused operation leaves the hand as it was and sends nothing.
// The deadline is not looked at here: a late answer still counts if it arrives before the tick
// that would replace it.
TableStep TableEngine::Operation(const TableInput& in) {
  TableStep step;
  auto move = Decode(in);
  if (!move) {
    step.refusal = move.error();
    return step;
  }
  step.refusal = Check(*move);
  if (!step.Refused()) Play(*move, step.messages);
  return step;
}

// The envelope and the record, and the rule they name in this phase.
Result<TableEngine::Move, TableRefusal> TableEngine::Decode(const TableInput& in) const {
  // Entry 0 is the client's code and entry 1 its record, the same layout that Send writes.
  const auto code = in.params.GetByte(0);
  if (!code) return TableRefusal::kMalformed;
  if (phase_ == Phase::kEnded) return TableRefusal::kHandOver;
  Move m;
  m.seat = in.seat;
  std::uint8_t action = 0;
  // A ready message is complete with its code alone, so no record is asked for.
  if (*code != static_cast<std::uint8_t>(CC::READY)) {
    const ParameterTable* record = in.params.Find<ParameterTable>(1);
    if (record == nullptr) return TableRefusal::kMalformed;
    // Several moves share this record, and the action inside it tells them apart when the rule is
    // looked up.
    if (TableMoveRows::CarriesAction(*code)) {
      const auto sel = SelectMJ13Data::ToData(*record);
      if (!sel) return TableRefusal::kMalformed;
      action = sel->Action;
      m.p = sel->SelectParameter;
    } else if (*code == static_cast<std::uint8_t>(CC::CHANGE)) {
      const auto change = ChangeMJ13Data::ToData(*record);
      if (!change) return TableRefusal::kMalformed;
      // A mark is a yes or no for one hand slot, so a value above 1 makes the whole message
      // malformed.
      for (std::uint8_t mark : change->pos_card) {
        if (mark > 1) return TableRefusal::kMalformed;
      }
      m.marks = change->pos_card;
    } else if (*code == static_cast<std::uint8_t>(CC::MAGIC)) {
      const auto magic = MagicMJ13Data::ToData(*record);
      if (!magic) return TableRefusal::kMalformed;
      m.card = magic->card;
    } else if (*code == static_cast<std::uint8_t>(CC::OPPORTUNITY)) {
      // The record only has to parse; nothing in it is kept, because the result was fixed when the
      // opportunity was offered.
      if (!OpportunityMJ13Data::ToData(*record)) return TableRefusal::kMalformed;
    }
  }
  // The phase is part of the lookup, so a well-formed move sent in the wrong phase is refused
  // here, before Check.
  auto rule = TableMoves::Find(phase_, *code, action);
  if (!rule) return rule.error();
  m.rule = *rule;
  return m;
}

// What the move must match: the seat, and the offer it answers.
TableRefusal TableEngine::Check(const Move& m) const {
  const int s = m.seat;
  // Turn order is tested before the offer, so a seat out of turn learns nothing about what the
  // other seat was offered.
  if (m.rule->actorOnly && s != actor_) return TableRefusal::kNotYourTurn;
  const TableSeat& me = seats_[static_cast<std::size_t>(s)];
  switch (m.rule->match) {
    // answered_ serves both the ready messages and the exchange, and is cleared between the two.
    case OfferMatch::kOncePerSeat:
      return answered_[static_cast<std::size_t>(s)] ? TableRefusal::kAlreadyAnswered
                                                    : TableRefusal::kNone;
    case OfferMatch::kHeldCard:
      // A ready hand is locked: it may discard nothing but the card it has just drawn.
      if (me.ready && m.p[0] != me.PickCard) return TableRefusal::kReadyDrawnOnly;
      return Card::IsValid(m.p[0]) && me.Holds(m.p[0]) ? TableRefusal::kNone
                                                       : TableRefusal::kCardNotHeld;
    case OfferMatch::kReadyDiscard:
      // Slots 0 to 12 are the hand and 13 the drawn card, as TurnCheck fills them. The match is by
      // card, so either of two equal cards will do.
      for (std::size_t i = 0; i < 14; ++i) {
        const std::uint8_t held = i < 13 ? me.HandCards[i] : me.PickCard;
        if (offer_.TingSelectPos[i] != 0 && held != 0 && held == m.p[0]) return TableRefusal::kNone;
      }
      return TableRefusal::kNotOffered;
    case OfferMatch::kWin:
      return offer_.canHu ? TableRefusal::kNone : TableRefusal::kNotOffered;
    case OfferMatch::kKongOption:
      // This bound is what lets DoKong index the offer's kong arrays with the option as it came.
      return m.p[0] < offer_.GangCount ? TableRefusal::kNone : TableRefusal::kNotOffered;
    case OfferMatch::kDondenLeft:
      // A donden keeps the drawn card with the player, so there must be one.
      if (me.PickCard == 0) return TableRefusal::kNotOffered;
      return me.dondens < kMaxDondens ? TableRefusal::kNone : TableRefusal::kDondenLimit;
    case OfferMatch::kClaimKong:
      // A claimed kong has a single way to be made, so the option must be 0.
      return offer_.GangCount > 0 && m.p[0] == 0 ? TableRefusal::kNone : TableRefusal::kNotOffered;
    case OfferMatch::kChowOption:
    case OfferMatch::kPong: {
      // The claim is tried on a copy, so the discard is tested against the hand as it would be
      // afterwards and the real seat stays untouched if the move is refused.
      TableSeat after = me;
      std::uint8_t discard = 0;
      // A chow sends its option first and the discard second; a pong has no option, so its discard
      // comes first. Claim reads them the same way.
      if (m.rule->match == OfferMatch::kChowOption) {
        if (m.p[0] >= offer_.EatCount) return TableRefusal::kNotOffered;
        after.Chow(offer_, m.p[0]);
        discard = m.p[1];
      } else {
        if (offer_.PongValue == 0) return TableRefusal::kNotOffered;
        after.Pong(claimCard_);
        discard = m.p[0];
      }
      // The claim leaves a card to discard, and the discard is one of them.
      return Card::IsValid(discard) && after.Holds(discard) ? TableRefusal::kNone
                                                            : TableRefusal::kCardNotHeld;
    }
    case OfferMatch::kMagicCard:
      // Validity is tested first because the card's index is used to read the list.
      return Card::IsValid(m.card) && magicList_[static_cast<std::size_t>(Card::Index(m.card))]
                 ? TableRefusal::kNone
                 : TableRefusal::kNotOffered;
    case OfferMatch::kAnything:
      return TableRefusal::kNone;
  }
  return TableRefusal::kUnknownMove;
}

// Carries out a move that Check has accepted. The handlers index offers and take cards without
// testing again, so nothing unchecked may be passed in.
void TableEngine::Play(const Move& m, Out& out) {
  const int s = m.seat;
  switch (m.rule->move) {
    case TableMove::kReady:
      return ReadyMessage(s, out);
    case TableMove::kExchange:
      return Exchange(s, m.marks, out);
    case TableMove::kDiscard:
      return Discard(s, m.p[0], out);
    case TableMove::kDeclareReady:
      return DeclareReady(s, m.p[0], out);
    case TableMove::kSelfWin:
      return Win(s, true, seats_[static_cast<std::size_t>(s)].PickCard, out);
    case TableMove::kSelfKong:
      return DoKong(s, m.p[0], out);
    case TableMove::kDonden:
      return Donden(s, out);
    case TableMove::kClaimWin:
      return Win(s, false, claimCard_, out);
    case TableMove::kClaimKong:
    case TableMove::kChow:
    case TableMove::kPong:
      return Claim(s, m.rule->move, m.p, out);
    case TableMove::kPass:
      return Pass(s, out);
    case TableMove::kMagic:
      return Magic(s, m.card, out);
    case TableMove::kOpportunity:
      return Opportunity(s, out);
  }
}

// Plays the default move of a phase whose deadline has been reached. Each of these moves sets a
// new deadline or ends the hand, so one tick plays one timeout at most.
TableStep TableEngine::Tick(std::int64_t now) {
  TableStep step;
  if (phase_ == Phase::kEnded || now < deadlineMs_) return step;
  Out& out = step.messages;
  switch (phase_) {
    // The deal goes ahead even if a seat has not sent its ready message.
    case Phase::kWaitReady:
      Deal(out);
      break;
    // A seat that has not answered still has the zero marks set by Deal, so it keeps its cards.
    case Phase::kExchange:
      FinishExchange(out);
      break;
    // Running out of time means a discard, even when the offer holds a win, a kong or a ready
    // declaration.
    case Phase::kTurn: {
      // The drawn card; after a donden without one, the last card of the hand.
      const TableSeat& me = seats_[static_cast<std::size_t>(actor_)];
      const std::uint8_t card = me.PickCard != 0
                                    ? me.PickCard
                                    : *std::find_if(me.HandCards.rbegin(), me.HandCards.rend(),
                                                    [](std::uint8_t c) { return c != 0; });
      Discard(actor_, card, out);
      break;
    }
    case Phase::kClaim:
      Pass(actor_, out);
      break;
    case Phase::kMagic: {
      // Takes the lowest listed kind. The list was built from a live wall with cards in it, so the
      // search finds one before 34.
      std::size_t i = 0;
      while (i < 34 && !magicList_[i]) ++i;
      Magic(actor_, Card::Code(static_cast<int>(i)), out);
      break;
    }
    case Phase::kOpportunity:
      Opportunity(actor_, out);
      break;
    case Phase::kEnded:
      break;
  }
  return step;
}

// ---- the start: ready messages, the deal, the exchange ------------------------------------

void TableEngine::ReadyMessage(int s, Out& out) {
  // The second ready message starts the deal; with only one, the hand waits for the tick.
  answered_[static_cast<std::size_t>(s)] = true;
  if (answered_[0] && answered_[1]) Deal(out);
}

void TableEngine::Deal(Out& out) {
  for (int s = 0; s < 2; ++s) Send(out, s, Code(SC::START), DealRecord(s));
  // The flags still hold the ready marks. Left set, they would make the exchange refuse a seat as
  // already answered.
  answered_ = {false, false};
  marks_ = {};
  phase_ = Phase::kExchange;
  deadlineMs_ = nowMs_ + kExchangeMs;
}

// Holds the seat's own hand, the first indicator and a commitment to the seed. The seed itself
// goes out in EndHand, since it would give away the shuffles to come.
ParameterTable TableEngine::DealRecord(int s) const {
  const SeedRandom::Seed commitment = SeedRandom::Commitment(seed_);
  StartMJ13Data start;
  start.Dice = dice_;
  start.HandCards[0] = seats_[static_cast<std::size_t>(s)].HandCards;
  start.RightCard = dead_[0];
  ParameterTable record = RecordCodec::Encode(start);
  record.Emplace<std::vector<std::uint8_t>>(kSeedKeyStart, commitment.begin(), commitment.end());
  return record;
}

// The marks are stored and not applied until both seats have answered or time has run out.
void TableEngine::Exchange(int s, const std::array<std::uint8_t, 13>& marks, Out& out) {
  answered_[static_cast<std::size_t>(s)] = true;
  marks_[static_cast<std::size_t>(s)] = marks;
  if (answered_[0] && answered_[1]) FinishExchange(out);
}

void TableEngine::FinishExchange(Out& out) {
  // In seat order, so the wall is the same whatever order the answers came in.
  for (int s = 0; s < 2; ++s) DoExchange(s, marks_[static_cast<std::size_t>(s)], out);
  answered_ = {false, false};
  // The dealer takes the first turn, and from here the live wall shrinks with every ordinary draw.
  Draw(dealer_, false, out);
}

// Swaps the marked cards for cards from the back of the live wall. The wall ends as long as it
// began, because one card goes back for each one taken.
void TableEngine::DoExchange(int s, const std::array<std::uint8_t, 13>& marks, Out& out) {
  TableSeat& me = seats_[static_cast<std::size_t>(s)];
  std::vector<std::uint8_t> back;
  std::array<std::uint8_t, 13> shown = me.HandCards;
  for (std::size_t i = 0; i < 13; ++i) {
    // With the live wall empty, a marked card stays in the hand.
    if (marks[i] == 0 || live_.empty()) continue;
    back.push_back(me.HandCards[i]);
    shown[i] = live_.back();
    live_.pop_back();
  }
  ChangeMJ13Data change;
  // Sent before the hand is sorted, so that each new card stands in the slot of the card it
  // replaced.
  change.pos_card = shown;
  Send(out, s, Code(SC::CHANGE), RecordCodec::Encode(change));
  me.HandCards = shown;
  me.SortCards();
  // The returned cards go in after all replacements are drawn, so a seat cannot get back a card it
  // just gave up, though the seat served next can draw it. With nothing returned there is no
  // shuffle, and random_ is not advanced.
  if (!back.empty()) {
    live_.insert(live_.end(), back.begin(), back.end());
    random_.Shuffle(live_);
  }
}

// ---- turns --------------------------------------------------------------------------------

void TableEngine::Draw(int s, bool replacement, Out& out) {
  TableSeat& me = seats_[static_cast<std::size_t>(s)];
  // Only an ordinary draw can find the wall empty; a replacement comes from the dead wall, so a
  // kong is still completed after the last live card.
  if (!replacement && live_.empty()) {
    StartOpportunity(s, out);
    return;
  }
  if (replacement) {
    // Callers count the kong before drawing, so the first kong takes place 10 and the fourth place
    // 13. The limit of four kongs keeps this inside the dead wall.
    GiveCard(s, dead_[static_cast<std::size_t>(10 + kongs_ - 1)], true, out);
    return;
  }
  // The order of the tests matters: a random number is used up only for a ready seat that has not
  // had its magic. At 0 percent the offer never comes.
  if (me.ready && !me.magicUsed &&
      random_.Uniform(100) < static_cast<std::uint32_t>(config_.magicPercent)) {
    // The kinds with a copy still in the live wall, at most nine of them, drawn at random.
    std::vector<std::uint8_t> kinds;
    for (std::uint8_t c : live_) {
      if (std::find(kinds.begin(), kinds.end(), c) == kinds.end()) kinds.push_back(c);
    }
    // Sorted first, so that the shuffle depends on which kinds are left and not on their order in
    // the wall, which is hidden.
    std::sort(kinds.begin(), kinds.end());
    random_.Shuffle(kinds);
    if (kinds.size() > 9) kinds.resize(9);
    // Used up by the offer, not the answer, so a seat gets one offer in a hand.
    me.magicUsed = true;
    magicList_ = {};
    MagicMJ13Data magic;
    for (std::uint8_t c : kinds) {
      magicList_[static_cast<std::size_t>(Card::Index(c))] = true;
    }
    magic.list = magicList_;
    Send(out, s, Code(SC::MAGIC), RecordCodec::Encode(magic));
    // No card has left the wall yet; Magic takes the chosen one when the seat answers or time runs
    // out.
    actor_ = s;
    phase_ = Phase::kMagic;
    deadlineMs_ = nowMs_ + kMagicMs;
    return;
  }
  const std::uint8_t card = live_.back();
  live_.pop_back();
  GiveCard(s, card, false, out);
}

// The common end of ordinary, magic and replacement draws. All three count in draws_, so a win on
// the first draw means a count of exactly 1, and replacementDraw_ is rewritten each time so that
// an earlier kong does not colour a later win.
void TableEngine::GiveCard(int s, std::uint8_t card, bool replacement, Out& out) {
  TableSeat& me = seats_[static_cast<std::size_t>(s)];
  me.PickCard = card;
  ++draws_[static_cast<std::size_t>(s)];
  replacementDraw_ = replacement;
  SendTips(out, s, TipsMJ13Data::DRAW, card, 0);
  OfferTurn(s, out);
}

// Opens the turn of seat s. The offer is stored before it is sent, because Check measures the
// answer against the stored one.
void TableEngine::OfferTurn(int s, Out& out) {
  offer_ = TurnCheck(s);
  actor_ = s;
  phase_ = Phase::kTurn;
  deadlineMs_ = nowMs_ + kTurnMs;
  Send(out, s, Code(SC::CHECK), RecordCodec::Encode(offer_));
}

// Lists what the seat may do with its fourteen cards besides a plain discard: win, kong, or
// declare ready.
CheckMJ13Data TableEngine::TurnCheck(int s) const {
  const TableSeat& me = seats_[static_cast<std::size_t>(s)];
  CheckMJ13Data c;
  c.PickCard = me.PickCard;
  c.canHu = CanWinDrawn(s);
  // A ready hand may only win or discard what it drew.
  if (me.ready) return c;
  const Hand held = me.Cards14();
  // The limit counts both seats' kongs together, since the four replacement cards are shared.
  if (kongs_ < 4) {
    // Adds one option, four at most. Kind 0 is four concealed cards, 2 the drawn card added to a
    // pong, 3 a card already in the hand added to a pong; ClaimCheck uses 1 for a claimed discard.
    // The last value is 0 for a concealed kong, and DoKong branches on it.
    auto add = [&](std::uint8_t card, std::uint8_t kind, std::uint8_t exposed) {
      if (c.GangCount >= 4) return;
      c.GangValue[c.GangCount] = card;
      c.GangKind[c.GangCount] = kind;
      c.MGang[c.GangCount] = exposed;
      ++c.GangCount;
    };
    for (int i = 0; i < Card::kKinds; ++i) {
      if (held.Counts()[static_cast<std::size_t>(i)] == 4) add(Card::Code(i), 0, 0);
    }
    if (me.HasPong(me.PickCard)) add(me.PickCard, 2, 1);
    // A card held back earlier can still be added to its pong. The search skips a card that is
    // already on the list.
    for (std::uint8_t card : me.HandCards) {
      if (card != 0 && me.HasPong(card) &&
          std::find(c.GangValue.begin(), c.GangValue.begin() + c.GangCount, card) ==
              c.GangValue.begin() + c.GangCount) {
        add(card, 3, 1);
      }
    }
  }
  // Ready only for a closed hand, and only with a discard that leaves a live wait.
  if (me.Closed()) {
    const std::vector<std::uint8_t> discards = HandAnalysis::ReadyDiscards(held, SeenBy(s));
    // Marks slots, not kinds: if a fitting discard is held twice, both slots are marked and the
    // count goes up by 2.
    for (std::size_t i = 0; i < 14; ++i) {
      const std::uint8_t card = i < 13 ? me.HandCards[i] : me.PickCard;
      if (card == 0 || std::find(discards.begin(), discards.end(), card) == discards.end())
        continue;
      c.TingSelectPos[i] = 1;
      ++c.TingSelectCnt;
    }
  }
  return c;
}

void TableEngine::Discard(int s, std::uint8_t card, Out& out) {
  TableSeat& me = seats_[static_cast<std::size_t>(s)];
  // A ready player's discard ends its one-shot chance.
  if (me.ready) oneShot_[static_cast<std::size_t>(s)] = false;
  // The slot the card came from is passed on, so the other seat can be told where it left the
  // hand.
  const int slot = me.Discard(card);
  AfterDiscard(s, card, slot, out);
}

void TableEngine::DeclareReady(int s, std::uint8_t card, Out& out) {
  TableSeat& me = seats_[static_cast<std::size_t>(s)];
  me.ready = true;
  me.TingMarkFlg = 1;
  // Read before this discard is counted and before anything can claim it: the seat's first
  // discard, with no claim or kong so far. After the count below it could not be true.
  me.doubleReady = discards_[static_cast<std::size_t>(s)] == 0 && !anyClaim_;
  oneShot_[static_cast<std::size_t>(s)] = true;
  // The card is taken out here and not through Discard, which would end the one-shot chance just
  // given, because the seat is already marked ready.
  const int slot = me.Discard(card);
  // The discard's notice first, then the declaration with the next indicator.
  ++discards_[static_cast<std::size_t>(s)];
  me.pool.push_back(card);
  SendTips(out, s, TipsMJ13Data::DISCARD, card, static_cast<std::uint8_t>(slot));
  std::uint8_t indicator = 0;
  // Turns up the next indicator, five at most; once all five are out the record carries 0.
  if (shownUpper_ < 5) indicator = dead_[static_cast<std::size_t>(shownUpper_++)];
  // Worked out after the discard, when the thirteen cards left are the waiting hand.
  const std::vector<std::uint8_t> waits = WaitsOf(s);
  const TableView view = View();
  for (int r = 0; r < 2; ++r) {
    LizhMJ13Data lizh;
    // Seats are numbered from the receiver's side: 0 is the receiver, 1 the other seat.
    lizh.pid = r == s ? 0 : 1;
    lizh.RightCard = indicator;
    if (r == s) {
      std::copy_n(waits.begin(), std::min<std::size_t>(waits.size(), 16), lizh.TingList.begin());
    } else {
      lizh.TingList[0] = kHiddenCard;  // the declaration without its waits
    }
    lizh.cardFlg = true;
    lizh.CData[0] = view.Cards(r, r);
    lizh.CData[1] = view.Cards(r, Other(r));
    Send(out, r, Code(SC::LIZH), RecordCodec::Encode(lizh));
  }
  lastDiscard_ = live_.empty();
  OfferClaim(Other(s), card, ClaimKind::kDiscard, out);
}

// Used by a plain discard and by the discard that follows a chow or pong. The card must be last in
// the pool before the claim is offered, because a claim takes it from there.
void TableEngine::AfterDiscard(int s, std::uint8_t card, int slot, Out& out) {
  TableSeat& me = seats_[static_cast<std::size_t>(s)];
  ++discards_[static_cast<std::size_t>(s)];
  me.pool.push_back(card);
  SendTips(out, s, TipsMJ13Data::DISCARD, card, static_cast<std::uint8_t>(slot));
  lastDiscard_ = live_.empty();
  OfferClaim(Other(s), card, ClaimKind::kDiscard, out);
}

// Offers the card to the other seat, or goes on at once as if that seat had passed. In that case
// no offer is stored and nobody is asked.
void TableEngine::OfferClaim(int claimer, std::uint8_t card, ClaimKind kind, Out& out) {
  const CheckMJ13Data c = ClaimCheck(claimer, card, kind);
  if (!c.canHu && c.EatCount == 0 && c.PongValue == 0 && c.GangCount == 0) {
    if (kind == ClaimKind::kRobKong) {
      FinishAddedKong(Other(claimer), out);
    } else {
      Draw(claimer, false, out);
    }
    return;
  }
  offer_ = c;
  claimKind_ = kind;
  claimCard_ = card;
  actor_ = claimer;
  phase_ = Phase::kClaim;
  deadlineMs_ = nowMs_ + kClaimMs;
  Send(out, claimer, Code(SC::CHECK), RecordCodec::Encode(c));
}

// Lists what the claimer can do with a card it did not draw, using the concealed cards in its hand
// for runs and sets.
CheckMJ13Data TableEngine::ClaimCheck(int claimer, std::uint8_t card, ClaimKind kind) const {
  const TableSeat& me = seats_[static_cast<std::size_t>(claimer)];
  CheckMJ13Data c;
  c.OutCard = card;
  c.canHu = CanWinWith(claimer, card);
  // A ready hand, and a robbed kong, offer only the win.
  if (me.ready || kind == ClaimKind::kRobKong) return c;
  // Cards from 30 up are honours and form no runs.
  if (card < 30) {
    // The card as the high, middle and low end of a run: a 5 looks for 3 and 4, 4 and 6, 6 and 7.
    const std::uint8_t runs[3][2] = {
        {static_cast<std::uint8_t>(card - 2), static_cast<std::uint8_t>(card - 1)},
        {static_cast<std::uint8_t>(card - 1), static_cast<std::uint8_t>(card + 1)},
        {static_cast<std::uint8_t>(card + 1), static_cast<std::uint8_t>(card + 2)}};
    for (const auto& run : runs) {
      // Both tests are needed. A 2 gives the pair 0 and 1, which share its tens digit, so only the
      // validity test drops it; a 9 gives 10 and 11, which the tens digit drops.
      const bool sameSuit = Card::IsValid(run[0]) && Card::IsValid(run[1]) &&
                            run[0] / 10 == card / 10 && run[1] / 10 == card / 10;
      if (sameSuit && me.CountInHand(run[0]) > 0 && me.CountInHand(run[1]) > 0) {
        // Option k fills places 2k and 2k+1, and the claimer answers with k.
        c.EatValue[2 * c.EatCount] = run[0];
        c.EatValue[2 * c.EatCount + 1] = run[1];
        ++c.EatCount;
      }
    }
  }
  if (me.CountInHand(card) >= 2) c.PongValue = card;
  // Three in hand allow a pong as well as a kong, so both may be offered; the kong also needs one
  // of the four replacements to be left.
  if (me.CountInHand(card) >= 3 && kongs_ < 4) {
    c.GangCount = 1;
    c.GangValue[0] = card;
    c.GangKind[0] = 1;
    c.MGang[0] = 1;
  }
  // A claim must leave a card to discard: a hand of one card cannot chow or pong.
  return c;
}

// A declined robbery lets the kong's owner finish it; a declined discard passes the turn to the
// seat that declined, which draws.
void TableEngine::Pass(int s, Out& out) {
  if (claimKind_ == ClaimKind::kRobKong) {
    FinishAddedKong(Other(s), out);
  } else {
    Draw(s, false, out);
  }
}

void TableEngine::Claim(int s, TableMove move, std::array<std::uint8_t, 3> p, Out& out) {
  TableSeat& me = seats_[static_cast<std::size_t>(s)];
  TableSeat& them = seats_[static_cast<std::size_t>(Other(s))];
  const std::uint8_t card = claimCard_;
  // The claimed card is the last one in the discarder's pool. It moves to the meld, so SeenBy does
  // not count it twice.
  them.pool.pop_back();
  // A claim ends the chance of a first-draw win or a double ready for both seats, and breaks both
  // one-shots.
  anyClaim_ = true;
  oneShot_ = {false, false};
  if (move == TableMove::kClaimKong) {
    me.Kong(offer_, 0);
    // Counted before the draw, which finds the replacement card from this number.
    ++kongs_;
    SendMeld(out, s, Act::KONG, 1);
    RevealIndicator(out);
    Draw(s, true, out);
    return;
  }
  std::uint8_t discard = 0;
  if (move == TableMove::kChow) {
    me.Chow(offer_, p[0]);
    discard = p[1];
  } else {
    me.Pong(card);
    discard = p[0];
  }
  // Sent before the discard, so the other seat sees the meld laid down and then gets the discard
  // as its own notice.
  SendMeld(out, s, move == TableMove::kChow ? Act::CHOW : Act::PONG, 0);
  const int slot = me.Discard(discard);
  AfterDiscard(s, discard, slot, out);
}

// Makes a kong in the seat's own turn. It counts as an interruption like a claim, even when
// concealed.
void TableEngine::DoKong(int s, std::uint8_t option, Out& out) {
  TableSeat& me = seats_[static_cast<std::size_t>(s)];
  const std::uint8_t card = offer_.GangValue[option];
  const bool concealed = offer_.MGang[option] == 0;
  me.Kong(offer_, option);
  ++kongs_;
  anyClaim_ = true;
  oneShot_ = {false, false};
  SendMeld(out, s, Act::KONG, 0);
  // A concealed kong cannot be robbed here, so its indicator and replacement follow at once. An
  // added one waits for the other seat, and if robbed its count is taken back in Win.
  if (concealed) {
    RevealIndicator(out);
    Draw(s, true, out);
    return;
  }
  // An added kong: the other seat may rob it first.
  OfferClaim(Other(s), card, ClaimKind::kRobKong, out);
}

// Here s is the seat that made the kong, not the one that declined to rob it.
void TableEngine::FinishAddedKong(int s, Out& out) {
  RevealIndicator(out);
  Draw(s, true, out);
}

// Turns up one more indicator for both seats. With one shown, the first kong reveals place 1 and
// the count becomes 2; after five it does nothing.
void TableEngine::RevealIndicator(Out& out) {
  if (shownUpper_ >= 5) return;
  const std::uint8_t indicator = dead_[static_cast<std::size_t>(shownUpper_++)];
  for (int r = 0; r < 2; ++r) {
    LizhMJ13Data lizh;
    lizh.pid = 0;
    lizh.RightCard = indicator;
    Send(out, r, Code(SC::LIZH), RecordCodec::Encode(lizh));
  }
}

// ---- specials -----------------------------------------------------------------------------

void TableEngine::Donden(int s, Out& out) {
  TableSeat& me = seats_[static_cast<std::size_t>(s)];
  TableSeat& them = seats_[static_cast<std::size_t>(Other(s))];
  // Saved before the swap, because the drawn card stays with the player while the thirteen cards
  // change hands.
  const std::uint8_t pick = me.PickCard;
  std::swap(me, them);
  // The swap above moved the whole seat, ready mark, melds and pool included. The donden count and
  // the used magic belong to the player, so they are swapped back.
  std::swap(me.dondens, them.dondens);
  std::swap(me.magicUsed, them.magicUsed);
  // These are kept outside the seat and describe the hand, so they have to move with it.
  std::swap(oneShot_[0], oneShot_[1]);
  std::swap(discards_[0], discards_[1]);
  them.PickCard = 0;
  me.PickCard = pick;
  ++me.dondens;
  // Taken after the swap and the return of the drawn card, so both seats are shown the new layout.
  const TableView view = View();
  for (int r = 0; r < 2; ++r) {
    DondenMJ13Data d;
    d.Data = {Side(view, r, r), Side(view, r, Other(r))};
    Send(out, r, Code(SC::DONDEN), RecordCodec::Encode(d));
  }
  OfferTurn(s, out);
  // Replaces the deadline that OfferTurn has just set, so it must come after that call.
  deadlineMs_ = nowMs_ + kDondenMs;
}

void TableEngine::Magic(int s, std::uint8_t card, Out& out) {
  // The listed kinds came from the live wall, which has not changed since the offer, so a copy is
  // there to find.
  const auto it = std::find(live_.begin(), live_.end(), card);
  // The card that was next to be drawn takes the place of the chosen one, so it stays in the wall
  // and no gap is left.
  std::iter_swap(it, live_.end() - 1);
  live_.pop_back();
  GiveCard(s, card, false, out);
}

// Gives each ready seat one last chance when the live wall is empty, starting with the seat that
// was due to draw. One seat is served per call; when neither is left, the hand ends.
void TableEngine::StartOpportunity(int due, Out& out) {
  for (int s : {due, Other(due)}) {
    const TableSeat& me = seats_[static_cast<std::size_t>(s)];
    if (!me.ready || opportunityDone_[static_cast<std::size_t>(s)]) continue;
    opportunityDone_[static_cast<std::size_t>(s)] = true;
    // Ten cards this seat has not seen: the other hand and the dead wall's hidden cards.
    std::vector<std::uint8_t> unseen;
    const TableSeat& them = seats_[static_cast<std::size_t>(Other(s))];
    for (std::uint8_t c : them.HandCards) {
      if (c != 0) unseen.push_back(c);
    }
    // Starts at the first indicator still face down and runs through the ones under them. The next
    // loop adds the replacements not yet drawn: after one kong, places 11 to 13.
    for (std::size_t k = static_cast<std::size_t>(shownUpper_); k < 10; ++k)
      unseen.push_back(dead_[k]);
    for (std::size_t k = 10 + static_cast<std::size_t>(kongs_); k < 14; ++k)
      unseen.push_back(dead_[k]);
    random_.Shuffle(unseen);
    OpportunityMJ13Data o;
    std::copy_n(unseen.begin(), std::min<std::size_t>(unseen.size(), 10), o.list.begin());
    // 3 means no win; 0 to 2 is the place of the first of the three leading cards that completes
    // the hand.
    o.HuNO = 3;
    for (std::uint8_t k = 0; k < 3; ++k) {
      if (o.list[k] != 0 && CanWinWith(s, o.list[k])) {
        o.HuNO = k;
        break;
      }
    }
    // Kept for the answer and for a seat that comes back, since a second shuffle would give other
    // cards.
    opportunityList_ = o.list;
    opportunityHit_ = o.HuNO;
    Send(out, s, Code(SC::OPPORTUNITY), RecordCodec::Encode(o));
    actor_ = s;
    phase_ = Phase::kOpportunity;
    deadlineMs_ = nowMs_ + kOpportunityMs;
    return;
  }
  EndHand(out);
}

// Plays out the result already fixed: a hit becomes the drawn card and wins as self-drawn, a miss
// hands over to the other seat. The done flags stop this from going round again.
void TableEngine::Opportunity(int s, Out& out) {
  if (opportunityHit_ < 3) {
    TableSeat& me = seats_[static_cast<std::size_t>(s)];
    me.PickCard = opportunityList_[opportunityHit_];
    lastDiscard_ = false;
    Win(s, true, me.PickCard, out);
    return;
  }
  StartOpportunity(Other(s), out);
}

// ---- the end ------------------------------------------------------------------------------

bool TableEngine::CanWinWith(int s, std::uint8_t card) const {
  // Tests the shape alone; patterns and payment are settled in Score.
  return HandAnalysis::IsComplete(seats_[static_cast<std::size_t>(s)].Cards14(card));
}

bool TableEngine::CanWinDrawn(int s) const {
  // Thirteen unrelated only on the first draw, with no claim yet in the hand.
  const bool first = draws_[static_cast<std::size_t>(s)] == 1 && !anyClaim_;
  return HandAnalysis::IsComplete(seats_[static_cast<std::size_t>(s)].Cards14(), first);
}

HandAnalysis::Seen TableEngine::SeenBy(int s) const {
  HandAnalysis::Seen seen{};
  // Both pools count, the seat's own included, for these cards are out of reach of any wait.
  for (const TableSeat& t : seats_) {
    for (std::uint8_t card : t.pool) {
      if (Card::IsValid(card)) ++seen[static_cast<std::size_t>(Card::Index(card))];
    }
  }
  // The other seat's melds are on show; its concealed cards are not.
  const TableSeat& other = seats_[static_cast<std::size_t>(Other(s))];
  for (const PackedMelds::Meld& meld : PackedMelds(other)) {
    for (std::size_t i = meld.at; i < meld.at + meld.width; ++i) {
      const std::uint8_t card = other.EPGCards[i];
      if (Card::IsValid(card)) ++seen[static_cast<std::size_t>(Card::Index(card))];
    }
  }
  return seen;
}

// Expects the seat to have discarded already, since it works from thirteen cards.
std::vector<std::uint8_t> TableEngine::WaitsOf(int s) const {
  return HandAnalysis::Waits(seats_[static_cast<std::size_t>(s)].Cards13());
}

// Scores the win, then moves a claimed winning card to the winner so that the end record shows it
// in one place, and ends the hand.
void TableEngine::Win(int s, bool selfDrawn, std::uint8_t winCard, Out& out) {
  Score(s, selfDrawn, winCard);
  if (!selfDrawn) {
    // The winning card joins the winner's cards as its drawn card.
    seats_[static_cast<std::size_t>(s)].PickCard = winCard;
    TableSeat& from = seats_[static_cast<std::size_t>(Other(s))];
    if (claimKind_ == ClaimKind::kDiscard && !from.pool.empty()) from.pool.pop_back();
    // A robbed kong never stands: its card went to the winner, the pong stays.
    if (claimKind_ == ClaimKind::kRobKong && from.TakeBackAddedKong(winCard)) --kongs_;
  }
  EndHand(out);
}

// Gathers the circumstances of the win, scores the hand and stores outcome and payment for
// EndHand. It changes no cards.
void TableEngine::Score(int s, bool selfDrawn, std::uint8_t winCard) {
  const TableSeat& me = seats_[static_cast<std::size_t>(s)];
  Outcome o;
  o.winner = s;
  o.selfDrawn = selfDrawn;
  WinContext context;
  context.winningCard = winCard;
  context.selfDrawn = selfDrawn;
  context.ready = me.ready;
  context.doubleReady = me.doubleReady;
  context.oneShot = me.ready && oneShot_[static_cast<std::size_t>(s)];
  context.robbedKong = !selfDrawn && claimKind_ == ClaimKind::kRobKong;
  context.kongReplacement = selfDrawn && replacementDraw_;
  context.lastDiscard = !selfDrawn && lastDiscard_;
  // Also true for an opportunity win, which can come only after the live wall has run out.
  context.lastDraw = selfDrawn && live_.empty();
  context.firstDraw = selfDrawn && draws_[static_cast<std::size_t>(s)] == 1 && !anyClaim_;
  context.dealer = s == dealer_;
  for (int k = 0; k < shownUpper_; ++k)
    context.indicators.push_back(dead_[static_cast<std::size_t>(k)]);
  // A ready winner also counts the indicators underneath, one for each shown: with three face up,
  // places 0 to 2 and 5 to 7.
  if (me.ready) {
    for (int k = 0; k < shownUpper_; ++k) {
      context.indicators.push_back(dead_[static_cast<std::size_t>(5 + k)]);
    }
  }
  const auto hand =
      Hand::FromModel(me.HandCards, selfDrawn ? me.PickCard : winCard, me.EPGCards, me.EPGList);
  // Cards that do not form a valid hand and a hand that does not score end up in the same error
  // branch.
  Result<HandScore> scored = hand ? scorer_(*hand, context) : Result<HandScore>(hand.error());
  if (!scored) {
    // Never paid at a guess: the hand is void.
    o.winner = -1;
    o.voided = true;
    o.voidReason =
        "the win of seat " + std::to_string(s) + " does not score: " + scored.error().message();
    outcome_ = o;
    score_ = {};
    return;
  }
  HandScore score = std::move(*scored);
  // The two lists run in parallel: entry i of han belongs to entry i of patterns.
  for (const HandScore::Pattern& p : score.patterns) {
    o.patterns.push_back(p.id);
    o.han.push_back(p.han);
  }
  o.limitPatterns = score.limits;
  o.hanTotal = score.Total();
  o.tier = score.Tier();
  // The tier picks the multiplier, which is applied to the big stake or the ordinary one.
  const std::int64_t stake = config_.bigSlam ? config_.bigStake : config_.stake;
  o.amount = Payout::Amount(stake, config_.multipliers[static_cast<std::size_t>(o.tier)]);
  outcome_ = o;
  score_ = score;
}

// Builds one end record per seat with the receiver's cards first, so the two differ in order. Both
// hands go out open, as the hand is over.
void TableEngine::EndHand(Out& out) {
  for (int r = 0; r < 2; ++r) {
    EndMJ13Data end;
    // 0 if the receiver won and also if nobody did; 1 if the other seat won.
    end.HuPlayerID = outcome_.winner < 0 || outcome_.winner == r ? 0 : 1;
    for (int k = 0; k < 2; ++k) {
      const int who = k == 0 ? r : Other(r);
      const TableSeat& t = seats_[static_cast<std::size_t>(who)];
      auto& pl = end.Data[static_cast<std::size_t>(k)];
      pl.HandCards = t.HandCards;
      pl.PickCard = t.PickCard;
      pl.EPGCards = t.EPGCards;
      pl.EPGList = t.EPGList;
    }
    if (outcome_.winner >= 0) {
      EndRecord::FillScore(score_, end, end.HuPlayerID);
      end.HuPick = outcome_.selfDrawn;
      end.Right = static_cast<std::uint8_t>(shownUpper_);
      // The indicators underneath are shown only when the winner was ready, matching what Score
      // counted.
      if (seats_[static_cast<std::size_t>(outcome_.winner)].ready) {
        for (int k = 0; k < shownUpper_; ++k) {
          end.LRight[static_cast<std::size_t>(k)] = dead_[static_cast<std::size_t>(5 + k)];
        }
      }
    }
    ParameterTable record = RecordCodec::Encode(end);
    // The seed is revealed now that it can give nothing away, and can be held against the
    // commitment sent with the deal.
    record.Emplace<std::vector<std::uint8_t>>(kSeedKeyEnd, seed_.begin(), seed_.end());
    Send(out, r, Code(SC::END), std::move(record));
  }
  phase_ = Phase::kEnded;
  // No deadline is left to reach, so a host that sleeps until the deadline is not woken for this
  // hand.
  deadlineMs_ = INT64_MAX;
}

// ---- a seat coming back ------------------------------------------------------------------

std::vector<ParameterTable> TableEngine::Snapshot(int seat, std::int64_t nowMs) const {
  // The snapshot changes nothing: the time given is used for the countdown and does not move the
  // table's clock.
  if (seat != 0 && seat != 1) return {};
  std::vector<ParameterTable> events;
  // Goes through Send so that the event has the same envelope as live ones, then keeps the event
  // without its address.
  auto add = [&](SC code, ParameterTable record) {
    Out one;
    Send(one, seat, Code(code), std::move(record));
    events.push_back(std::move(one.front().event));
  };
  switch (phase_) {
    case Phase::kWaitReady:
    case Phase::kEnded:
      return {};
    case Phase::kExchange:
      // The exchange is the deal's own prompt; an exchange already sent is refused once more.
      add(SC::START, DealRecord(seat));
      return events;
    default:
      break;
  }
  add(SC::SNAPSHOT, SnapshotRecord(seat, nowMs));
  // Only the seat being waited for gets the offer again; the other seat must not learn what it
  // holds.
  if (Waiting() == seat) {
    const SC code = phase_ == Phase::kMagic         ? SC::MAGIC
                    : phase_ == Phase::kOpportunity ? SC::OPPORTUNITY
                                                    : SC::CHECK;
    add(code, OpenOffer());
  }
  return events;
}

ParameterTable TableEngine::SnapshotRecord(int s, std::int64_t nowMs) const {
  SnapshotMJ13Data snap;
  switch (phase_) {
    case Phase::kClaim:
      snap.Phase = SnapshotMJ13Data::CLAIM;
      break;
    case Phase::kMagic:
      snap.Phase = SnapshotMJ13Data::MAGIC;
      break;
    case Phase::kOpportunity:
      snap.Phase = SnapshotMJ13Data::OPPORTUNITY;
      break;
    default:
      snap.Phase = SnapshotMJ13Data::TURN;
      break;
  }
  snap.Waiting = Waiting() == s ? 0 : 1;
  const std::int64_t left = std::max<std::int64_t>(0, deadlineMs_ - nowMs);
  // Rounded up, so 2001 ms reads as 3 seconds and 0 appears only once the time is up. The cap
  // keeps it within one byte.
  snap.SecondsLeft = static_cast<std::uint8_t>(std::min<std::int64_t>((left + 999) / 1000, 255));
  snap.Dealer = dealer_ == s ? 0 : 1;
  snap.LiveCount = static_cast<std::uint8_t>(std::min<std::size_t>(live_.size(), 255));
  std::copy_n(dead_.begin(), shownUpper_, snap.RightCards.begin());
  const TableSeat& me = seats_[static_cast<std::size_t>(s)];
  // The donden button counts down every exchange at the table, either seat's.
  snap.DondenCount = static_cast<std::uint8_t>(seats_[0].dondens + seats_[1].dondens);
  // Only the receiver's own waits are filled in; the other seat's stay hidden, as in the
  // declaration.
  if (me.ready) {
    const std::vector<std::uint8_t> waits = WaitsOf(s);
    std::copy_n(waits.begin(), std::min<std::size_t>(waits.size(), 16), snap.TingList.begin());
  }
  const TableView view = View();
  snap.Data = {Side(view, s, s), Side(view, s, Other(s))};
  return RecordCodec::Encode(snap);
}

// `who`'s cards, ready mark and discards as `viewer` sees them.
DondenMJ13Data::Player TableEngine::Side(const TableView& view, int viewer, int who) const {
  const TableSeat& t = seats_[static_cast<std::size_t>(who)];
  DondenMJ13Data::Player pl;
  // The view decides which cards the viewer may see, so hidden ones are masked here and not by the
  // client.
  pl.Cards() = view.Cards(viewer, who);
  pl.TingMarkFlg = t.ready ? 1 : 0;
  // The pool is cut to what the record can hold, and the index below gives the number copied.
  const std::size_t n = std::min(t.pool.size(), pl.PoolCards.size());
  std::copy_n(t.pool.begin(), n, pl.PoolCards.begin());
  pl.PoolAddidx = static_cast<std::uint8_t>(n);
  return pl;
}

// The record that opened the offer, as it was sent.
ParameterTable TableEngine::OpenOffer() const {
  // Rebuilt from the stored state, with no new random draw. A turn and a claim share offer_, so
  // one case covers both.
  if (phase_ == Phase::kMagic) {
    MagicMJ13Data magic;
    magic.list = magicList_;
    return RecordCodec::Encode(magic);
  }
  if (phase_ == Phase::kOpportunity) {
    OpportunityMJ13Data o;
    o.list = opportunityList_;
    o.HuNO = opportunityHit_;
    return RecordCodec::Encode(o);
  }
  return RecordCodec::Encode(offer_);
}

// ---- messages -----------------------------------------------------------------------------

void TableEngine::Send(Out& out, int to, std::uint8_t code, ParameterTable record) const {
  // Wraps a record under its code and appends it for one seat. Events are delivered in the order
  // they are added, so callers send in the order the client should see.
  ParameterTable event;
  event.Reserve(2);
  event.Emplace<std::uint8_t>(0, code);
  event.Emplace<NestedTable>(1, std::move(record));
  out.push_back({to, std::move(event)});
}

// Tells only the other seat, which is why pid is 1; the actor learns its drawn card from the offer
// that follows.
void TableEngine::SendTips(Out& out, int actor, std::uint8_t kind, std::uint8_t card,
                           std::uint8_t pos) const {
  TipsMJ13Data tips;
  tips.pid = 1;
  tips.kind = kind;
  // A draw is seen face down unless a ready mark has opened the hands; a discard face up.
  tips.card = kind == TipsMJ13Data::DRAW ? View().Card(Other(actor), actor, card) : card;
  tips.pos = pos;
  Send(out, Other(actor), Code(SC::TIPS), RecordCodec::Encode(tips));
}

// Call it after the meld has been laid down, since the cards are read from the seat as it stands.
// The last argument is 1 for a kong made with a claimed discard and 0 otherwise.
void TableEngine::SendMeld(Out& out, int actor, std::uint8_t action, std::uint8_t took) const {
  SelectMJ13Data sel;
  sel.pid = 1;
  sel.Action = action;
  sel.SelectParameter[0] = took;
  sel.CData = View().Cards(Other(actor), actor);
  Send(out, Other(actor), Code(SC::SELECT), RecordCodec::Encode(sel));
}

}  // namespace mj::server

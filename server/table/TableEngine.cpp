#include "server/table/TableEngine.h"

#include <algorithm>
#include <utility>

#include "protocol/ChangeMJ13Data.h"
#include "protocol/DondenMJ13Data.h"
#include "protocol/EndMJ13Data.h"
#include "protocol/LizhMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "protocol/MagicMJ13Data.h"
#include "protocol/OpportunityMJ13Data.h"
#include "protocol/RecordCodec.h"
#include "protocol/SelectMJ13Data.h"
#include "protocol/StartMJ13Data.h"
#include "protocol/TipsMJ13Data.h"
#include "server/rules/Hand.h"
#include "server/rules/HandScorer.h"
#include "server/rules/WinContext.h"

namespace mj::server {

namespace {

using SC = ServerMJ13Code;
using CC = ClientMJ13Code;
using Act = SelectMJ13Data::ActionCode;

constexpr std::uint8_t Code(SC c) { return static_cast<std::uint8_t>(c); }

}  // namespace

TableEngine::TableEngine(const SeedRandom::Seed& seed, Config config, std::int64_t startMs)
    : seed_(seed), config_(config), random_(seed), nowMs_(startMs) {
  dealer_ = static_cast<int>(random_.Uniform(2));
  dice_[0] = static_cast<std::uint8_t>(random_.Uniform(6) + 1);
  dice_[1] = static_cast<std::uint8_t>(random_.Uniform(6) + 1);
  std::vector<std::uint8_t> wall;
  wall.reserve(136);
  for (int i = 0; i < 34; ++i) {
    for (int k = 0; k < 4; ++k) wall.push_back(HandShape::Card(i));
  }
  random_.Shuffle(wall);
  std::copy_n(wall.begin(), 14, dead_.begin());
  for (int s = 0; s < 2; ++s) {
    const int seatNo = s == 0 ? dealer_ : Other(dealer_);
    auto& hand = seats_[static_cast<std::size_t>(seatNo)].hand;
    std::copy_n(wall.begin() + 14 + 13 * s, 13, hand.begin());
    std::sort(hand.begin(), hand.end());
  }
  // Drawn from the back: the next card is live_.back(), the card at wall position 40 first.
  live_.assign(wall.rbegin(), wall.rend() - 40);
  shownUpper_ = 1;
  deadlineMs_ = startMs + kReadyWaitMs;
}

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

TableStep TableEngine::Apply(const TableInput& input) {
  if (input.nowMs > nowMs_) nowMs_ = input.nowMs;
  if (input.kind == TableInput::Kind::kTick) return Tick(nowMs_);
  if (input.seat != 0 && input.seat != 1) return {{}, "no such seat"};
  return Operation(input);
}

TableStep TableEngine::Operation(const TableInput& in) {
  TableStep step;
  const auto code = in.params.GetByte(0);
  if (!code) {
    step.refusal = "key 0 is not a message code";
    return step;
  }
  const int s = in.seat;
  if (phase_ == Phase::kEnded) {
    step.refusal = "the hand is over";
    return step;
  }
  if (*code == static_cast<std::uint8_t>(CC::READY)) {
    step.refusal = ReadyMessage(s, step.messages);
    return step;
  }
  const ParameterTable* record = in.params.Find<ParameterTable>(1);
  if (record == nullptr) {
    step.refusal = "key 1 is not a record";
    return step;
  }
  switch (static_cast<CC>(*code)) {
    case CC::CHANGE:
      step.refusal = Exchange(s, record, step.messages);
      break;
    case CC::MAGIC: {
      const auto m = MagicMJ13Data::ToData(*record);
      step.refusal = m ? Magic(s, m->card, step.messages) : "the magic record does not decode";
      break;
    }
    case CC::OPPORTUNITY:
      step.refusal = OpportunityMJ13Data::ToData(*record) ? Opportunity(s, step.messages)
                                                          : "the record does not decode";
      break;
    case CC::DONDEN:
    case CC::OWN_TURN:
    case CC::ANSWER: {
      const auto sel = SelectMJ13Data::ToData(*record);
      if (!sel) {
        step.refusal = "the select record does not decode";
        break;
      }
      if (static_cast<CC>(*code) == CC::DONDEN) {
        step.refusal = sel->Action == Act::DONDEN ? Donden(s, step.messages)
                                                  : "code 9 carries an action other than donden";
      } else if (static_cast<CC>(*code) == CC::OWN_TURN) {
        step.refusal = OwnTurn(s, sel->Action, sel->SelectParameter, step.messages);
      } else {
        step.refusal = Answer(s, sel->Action, sel->SelectParameter, step.messages);
      }
      break;
    }
    default:
      step.refusal = "unknown table message code";
  }
  if (step.Refused()) step.messages.clear();
  return step;
}

TableStep TableEngine::Tick(std::int64_t now) {
  TableStep step;
  if (phase_ == Phase::kEnded || now < deadlineMs_) return step;
  Out& out = step.messages;
  switch (phase_) {
    case Phase::kWaitReady:
      Deal(out);
      break;
    case Phase::kExchange:
      FinishExchange(out);
      break;
    case Phase::kTurn: {
      const TableSeat& me = seats_[static_cast<std::size_t>(actor_)];
      const std::uint8_t card = me.pick != 0 ? me.pick
                                             : *std::find_if(me.hand.rbegin(), me.hand.rend(),
                                                             [](std::uint8_t c) { return c != 0; });
      OwnTurn(actor_, Act::DISCARD, {card, 0, 0}, out);
      break;
    }
    case Phase::kClaim:
      Answer(actor_, Act::PASS, {0, 0, 0}, out);
      break;
    case Phase::kMagic: {
      std::size_t i = 0;
      while (i < 34 && !magicList_[i]) ++i;
      Magic(actor_, HandShape::Card(static_cast<int>(i)), out);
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

std::string TableEngine::ReadyMessage(int s, Out& out) {
  if (phase_ != Phase::kWaitReady) return "ready message after the deal";
  if (answered_[static_cast<std::size_t>(s)]) return "second ready message";
  answered_[static_cast<std::size_t>(s)] = true;
  if (answered_[0] && answered_[1]) Deal(out);
  return {};
}

void TableEngine::Deal(Out& out) {
  const SeedRandom::Seed commitment = SeedRandom::Commitment(seed_);
  for (int s = 0; s < 2; ++s) {
    StartMJ13Data start;
    start.Dice = dice_;
    start.HandCards[0] = seats_[static_cast<std::size_t>(s)].hand;
    start.RightCard = dead_[0];
    ParameterTable record = RecordCodec::Encode(start);
    record.Emplace<std::vector<std::uint8_t>>(kSeedKeyStart, commitment.begin(), commitment.end());
    Send(out, s, Code(SC::START), std::move(record));
  }
  answered_ = {false, false};
  marks_ = {};
  phase_ = Phase::kExchange;
  deadlineMs_ = nowMs_ + kExchangeMs;
}

std::string TableEngine::Exchange(int s, const ParameterTable* record, Out& out) {
  if (phase_ != Phase::kExchange) return "exchange outside the exchange";
  if (answered_[static_cast<std::size_t>(s)]) return "second exchange";
  const auto change = ChangeMJ13Data::ToData(*record);
  if (!change) return "the exchange record does not decode";
  for (std::uint8_t m : change->pos_card) {
    if (m > 1) return "an exchange mark other than 0 or 1";
  }
  answered_[static_cast<std::size_t>(s)] = true;
  marks_[static_cast<std::size_t>(s)] = change->pos_card;
  if (answered_[0] && answered_[1]) FinishExchange(out);
  return {};
}

void TableEngine::FinishExchange(Out& out) {
  // In seat order, so the wall is the same whatever order the answers came in.
  for (int s = 0; s < 2; ++s) DoExchange(s, marks_[static_cast<std::size_t>(s)], out);
  answered_ = {false, false};
  Draw(dealer_, false, out);
}

void TableEngine::DoExchange(int s, const std::array<std::uint8_t, 13>& marks, Out& out) {
  TableSeat& me = seats_[static_cast<std::size_t>(s)];
  std::vector<std::uint8_t> back;
  std::array<std::uint8_t, 13> shown = me.hand;
  for (std::size_t i = 0; i < 13; ++i) {
    if (marks[i] == 0 || live_.empty()) continue;
    back.push_back(me.hand[i]);
    shown[i] = live_.back();
    live_.pop_back();
  }
  ChangeMJ13Data change;
  change.pos_card = shown;
  Send(out, s, Code(SC::CHANGE), RecordCodec::Encode(change));
  me.hand = shown;
  me.Sort();
  if (!back.empty()) {
    live_.insert(live_.end(), back.begin(), back.end());
    random_.Shuffle(live_);
  }
}

// ---- turns --------------------------------------------------------------------------------

void TableEngine::Draw(int s, bool replacement, Out& out) {
  TableSeat& me = seats_[static_cast<std::size_t>(s)];
  if (!replacement && live_.empty()) {
    StartOpportunity(s, out);
    return;
  }
  if (replacement) {
    GiveCard(s, dead_[static_cast<std::size_t>(10 + kongs_ - 1)], true, out);
    return;
  }
  if (me.ready && !me.magicUsed &&
      random_.Uniform(100) < static_cast<std::uint32_t>(config_.magicPercent)) {
    // The kinds with a copy still in the live wall, at most nine of them, drawn at random.
    std::vector<std::uint8_t> kinds;
    for (std::uint8_t c : live_) {
      if (std::find(kinds.begin(), kinds.end(), c) == kinds.end()) kinds.push_back(c);
    }
    std::sort(kinds.begin(), kinds.end());
    random_.Shuffle(kinds);
    if (kinds.size() > 9) kinds.resize(9);
    me.magicUsed = true;
    magicList_ = {};
    MagicMJ13Data magic;
    for (std::uint8_t c : kinds) {
      magicList_[static_cast<std::size_t>(HandShape::Index(c))] = true;
    }
    magic.list = magicList_;
    Send(out, s, Code(SC::MAGIC), RecordCodec::Encode(magic));
    actor_ = s;
    phase_ = Phase::kMagic;
    deadlineMs_ = nowMs_ + kMagicMs;
    return;
  }
  const std::uint8_t card = live_.back();
  live_.pop_back();
  GiveCard(s, card, false, out);
}

void TableEngine::GiveCard(int s, std::uint8_t card, bool replacement, Out& out) {
  TableSeat& me = seats_[static_cast<std::size_t>(s)];
  me.pick = card;
  ++draws_[static_cast<std::size_t>(s)];
  replacementDraw_ = replacement;
  SendTips(out, s, TipsMJ13Data::DRAW, card, 0);
  OfferTurn(s, out);
}

void TableEngine::OfferTurn(int s, Out& out) {
  offer_ = TurnCheck(s);
  actor_ = s;
  phase_ = Phase::kTurn;
  deadlineMs_ = nowMs_ + kTurnMs;
  Send(out, s, Code(SC::CHECK), RecordCodec::Encode(offer_));
}

CheckMJ13Data TableEngine::TurnCheck(int s) const {
  const TableSeat& me = seats_[static_cast<std::size_t>(s)];
  CheckMJ13Data c;
  c.PickCard = me.pick;
  c.canHu = CanWinDrawn(s);
  if (me.ready) return c;
  if (kongs_ < 4) {
    const HandShape::Counts counts = me.Concealed();
    auto add = [&](std::uint8_t card, std::uint8_t kind, std::uint8_t exposed) {
      if (c.GangCount >= 4) return;
      c.GangValue[c.GangCount] = card;
      c.GangKind[c.GangCount] = kind;
      c.MGang[c.GangCount] = exposed;
      ++c.GangCount;
    };
    for (int i = 0; i < 34; ++i) {
      if (counts[static_cast<std::size_t>(i)] == 4) add(HandShape::Card(i), 0, 0);
    }
    if (me.HasPong(me.pick)) add(me.pick, 2, 1);
    for (std::uint8_t card : me.hand) {
      if (card != 0 && me.HasPong(card) &&
          std::find(c.GangValue.begin(), c.GangValue.begin() + c.GangCount, card) ==
              c.GangValue.begin() + c.GangCount) {
        add(card, 3, 1);
      }
    }
  }
  if (me.Closed()) {
    const HandShape::Counts all = me.Concealed();
    for (std::size_t i = 0; i < 14; ++i) {
      const std::uint8_t card = i < 13 ? me.hand[i] : me.pick;
      if (card == 0) continue;
      HandShape::Counts rest = all;
      --rest[static_cast<std::size_t>(HandShape::Index(card))];
      if (HandShape::Shanten(rest, me.Melds()) == 0) {
        c.TingSelectPos[i] = 1;
        ++c.TingSelectCnt;
      }
    }
  }
  return c;
}

std::string TableEngine::OwnTurn(int s, std::uint8_t action, std::array<std::uint8_t, 3> p,
                                 Out& out) {
  if (phase_ == Phase::kClaim) {
    if (action == Act::WIN || action == Act::KONG) return Answer(s, action, p, out);
    return "own-turn action while a discard is on offer";
  }
  if (phase_ != Phase::kTurn) return "own-turn action outside a turn";
  if (s != actor_) return "action out of turn";
  TableSeat& me = seats_[static_cast<std::size_t>(s)];
  switch (action) {
    case Act::DISCARD: {
      const std::uint8_t card = p[0];
      if (!HandShape::IsCard(card)) return "discard of no card";
      if (me.ready && card != me.pick) return "a ready hand discards what it draws";
      if (card != me.pick && me.CountInHand(card) == 0) return "discard of a card not held";
      if (me.ready && oneShot_[static_cast<std::size_t>(s)] && me.readyDiscards >= 0) {
        oneShot_[static_cast<std::size_t>(s)] = false;
      }
      const int slot = me.Discard(card);
      AfterDiscard(s, card, slot, out);
      return {};
    }
    case Act::READY: {
      const std::uint8_t card = p[0];
      bool allowed = false;
      for (std::size_t i = 0; i < 14; ++i) {
        const std::uint8_t held = i < 13 ? me.hand[i] : me.pick;
        if (offer_.TingSelectPos[i] != 0 && held == card && card != 0) allowed = true;
      }
      if (!allowed) return "ready declaration with a discard that was not offered";
      me.ready = true;
      me.doubleReady = discards_[static_cast<std::size_t>(s)] == 0 && !anyClaim_;
      oneShot_[static_cast<std::size_t>(s)] = true;
      me.readyDiscards = 0;
      const int slot = me.Discard(card);
      // The discard's notice first, then the declaration with the next indicator.
      ++discards_[static_cast<std::size_t>(s)];
      me.pool.push_back(card);
      SendTips(out, s, TipsMJ13Data::DISCARD, card, static_cast<std::uint8_t>(slot));
      std::uint8_t indicator = 0;
      if (shownUpper_ < 5) indicator = dead_[static_cast<std::size_t>(shownUpper_++)];
      const std::vector<std::uint8_t> waits = WaitsOf(s);
      for (int r = 0; r < 2; ++r) {
        LizhMJ13Data lizh;
        lizh.pid = r == s ? 0 : 1;
        lizh.RightCard = indicator;
        if (r == s) {
          std::copy_n(waits.begin(), std::min<std::size_t>(waits.size(), 16),
                      lizh.TingList.begin());
        } else {
          lizh.TingList[0] = kHiddenCard;  // the declaration without its waits
        }
        lizh.cardFlg = true;
        for (int k = 0; k < 2; ++k) {
          const TableSeat& t = seats_[static_cast<std::size_t>(k == 0 ? r : Other(r))];
          auto& cd = lizh.CData[static_cast<std::size_t>(k)];
          cd.HandCards = t.hand;
          cd.PickCard = t.pick;
          cd.EPGCards = t.epgCards;
          cd.EPGList = t.epgList;
          cd.EPGCardid = t.epgCardid;
          cd.EPGListid = t.epgListid;
        }
        Send(out, r, Code(SC::LIZH), RecordCodec::Encode(lizh));
      }
      lastDiscard_ = live_.empty();
      OfferClaim(Other(s), card, ClaimKind::kDiscard, out);
      return {};
    }
    case Act::WIN:
      if (!offer_.canHu) return "win that was not offered";
      Win(s, true, me.pick, out);
      return {};
    case Act::KONG:
      if (p[0] >= offer_.GangCount) return "kong option that was not offered";
      DoKong(s, p[0], out);
      return {};
    default:
      return "action that is not an own-turn action";
  }
}

void TableEngine::AfterDiscard(int s, std::uint8_t card, int slot, Out& out) {
  TableSeat& me = seats_[static_cast<std::size_t>(s)];
  ++discards_[static_cast<std::size_t>(s)];
  me.pool.push_back(card);
  SendTips(out, s, TipsMJ13Data::DISCARD, card, static_cast<std::uint8_t>(slot));
  lastDiscard_ = live_.empty();
  OfferClaim(Other(s), card, ClaimKind::kDiscard, out);
}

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

CheckMJ13Data TableEngine::ClaimCheck(int claimer, std::uint8_t card, ClaimKind kind) const {
  const TableSeat& me = seats_[static_cast<std::size_t>(claimer)];
  CheckMJ13Data c;
  c.OutCard = card;
  c.canHu = CanWinWith(claimer, card);
  if (me.ready || kind == ClaimKind::kRobKong) return c;
  if (card < 30) {
    const std::uint8_t runs[3][2] = {
        {static_cast<std::uint8_t>(card - 2), static_cast<std::uint8_t>(card - 1)},
        {static_cast<std::uint8_t>(card - 1), static_cast<std::uint8_t>(card + 1)},
        {static_cast<std::uint8_t>(card + 1), static_cast<std::uint8_t>(card + 2)}};
    for (const auto& run : runs) {
      const bool sameSuit = HandShape::IsCard(run[0]) && HandShape::IsCard(run[1]) &&
                            run[0] / 10 == card / 10 && run[1] / 10 == card / 10;
      if (sameSuit && me.CountInHand(run[0]) > 0 && me.CountInHand(run[1]) > 0) {
        c.EatValue[2 * c.EatCount] = run[0];
        c.EatValue[2 * c.EatCount + 1] = run[1];
        ++c.EatCount;
      }
    }
  }
  if (me.CountInHand(card) >= 2) c.PongValue = card;
  if (me.CountInHand(card) >= 3 && kongs_ < 4) {
    c.GangCount = 1;
    c.GangValue[0] = card;
    c.GangKind[0] = 1;
    c.MGang[0] = 1;
  }
  // A claim must leave a card to discard: a hand of one card cannot chow or pong.
  return c;
}

std::string TableEngine::Answer(int s, std::uint8_t action, std::array<std::uint8_t, 3> p,
                                Out& out) {
  if (phase_ != Phase::kClaim) return "answer while no discard is on offer";
  if (s != actor_) return "answer from the seat that was not offered the discard";
  TableSeat& me = seats_[static_cast<std::size_t>(s)];
  const int from = Other(s);
  TableSeat& them = seats_[static_cast<std::size_t>(from)];
  const std::uint8_t card = claimCard_;
  switch (action) {
    case Act::PASS:
      if (claimKind_ == ClaimKind::kRobKong) {
        FinishAddedKong(from, out);
      } else {
        Draw(s, false, out);
      }
      return {};
    case Act::WIN:
      if (!offer_.canHu) return "win that was not offered";
      Win(s, false, card, out);
      return {};
    case Act::CHOW:
    case Act::PONG: {
      TableSeat after = me;
      std::uint8_t discard = 0;
      if (action == Act::CHOW) {
        if (p[0] >= offer_.EatCount) return "chow option that was not offered";
        const std::uint8_t a = offer_.EatValue[2 * p[0]];
        const std::uint8_t b = offer_.EatValue[2 * p[0] + 1];
        after.TakeFromHand(a);
        after.TakeFromHand(b);
        after.AddMeld(TableSeat::CHOW, {card, a, b, 0});
        discard = p[1];
      } else {
        if (offer_.PongValue == 0) return "pong that was not offered";
        after.TakeFromHand(card);
        after.TakeFromHand(card);
        after.AddMeld(TableSeat::PONG, {card, card, card, 0});
        discard = p[0];
      }
      if (!HandShape::IsCard(discard) || after.CountInHand(discard) == 0) {
        return "discard after a claim of a card not held";
      }
      me = after;
      them.pool.pop_back();
      anyClaim_ = true;
      oneShot_ = {false, false};
      SendMeld(out, s, action, 0);
      const int slot = me.Discard(discard);
      AfterDiscard(s, discard, slot, out);
      return {};
    }
    case Act::KONG:
      if (offer_.GangCount == 0 || p[0] != 0) return "kong that was not offered";
      me.TakeFromHand(card);
      me.TakeFromHand(card);
      me.TakeFromHand(card);
      me.AddMeld(TableSeat::EXPOSED_KONG, {card, card, card, card});
      them.pool.pop_back();
      anyClaim_ = true;
      oneShot_ = {false, false};
      ++kongs_;
      SendMeld(out, s, Act::KONG, 1);
      RevealIndicator(out);
      Draw(s, true, out);
      return {};
    default:
      return "action that does not answer a discard";
  }
}

void TableEngine::DoKong(int s, std::uint8_t option, Out& out) {
  TableSeat& me = seats_[static_cast<std::size_t>(s)];
  const std::uint8_t card = offer_.GangValue[option];
  if (offer_.MGang[option] == 0) {
    for (int k = 0; k < 4; ++k) me.TakeFromHand(card);
    if (me.pick != card) me.PutInHand(me.pick);
    me.pick = 0;
    me.AddMeld(TableSeat::CONCEALED_KONG, {card, card, card, card});
    ++kongs_;
    anyClaim_ = true;
    oneShot_ = {false, false};
    SendMeld(out, s, Act::KONG, 0);
    RevealIndicator(out);
    Draw(s, true, out);
    return;
  }
  // An added kong: the other seat may rob it first.
  me.AddToPong(card);
  if (offer_.GangKind[option] == 3) {
    me.TakeFromHand(card);
    me.PutInHand(me.pick);
  }
  me.pick = 0;
  ++kongs_;
  anyClaim_ = true;
  oneShot_ = {false, false};
  SendMeld(out, s, Act::KONG, 0);
  OfferClaim(Other(s), card, ClaimKind::kRobKong, out);
}

void TableEngine::FinishAddedKong(int s, Out& out) {
  RevealIndicator(out);
  Draw(s, true, out);
}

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

std::string TableEngine::Donden(int s, Out& out) {
  if (phase_ != Phase::kTurn) return "donden outside a turn";
  if (s != actor_) return "donden out of turn";
  TableSeat& me = seats_[static_cast<std::size_t>(s)];
  if (me.pick == 0) return "donden without a drawn card";
  if (me.dondens >= 5) return "donden more than five times";
  TableSeat& them = seats_[static_cast<std::size_t>(Other(s))];
  const std::uint8_t pick = me.pick;
  std::swap(me, them);
  std::swap(me.dondens, them.dondens);
  std::swap(me.magicUsed, them.magicUsed);
  std::swap(oneShot_[0], oneShot_[1]);
  std::swap(discards_[0], discards_[1]);
  them.pick = 0;
  me.pick = pick;
  ++me.dondens;
  for (int r = 0; r < 2; ++r) {
    DondenMJ13Data d;
    for (int k = 0; k < 2; ++k) {
      const int who = k == 0 ? r : Other(r);
      const TableSeat& t = seats_[static_cast<std::size_t>(who)];
      auto& pl = d.Data[static_cast<std::size_t>(k)];
      for (std::size_t i = 0; i < 13; ++i) pl.HandCards[i] = k == 0 ? t.hand[i] : Shown(t.hand[i]);
      pl.PickCard = k == 0 ? t.pick : Shown(t.pick);
      pl.EPGCards = t.epgCards;
      pl.EPGList = t.epgList;
      pl.TingMarkFlg = t.ready ? 1 : 0;
      pl.EPGCardid = t.epgCardid;
      pl.EPGListid = t.epgListid;
      const std::size_t n = std::min<std::size_t>(t.pool.size(), 20);
      std::copy_n(t.pool.begin(), n, pl.PoolCards.begin());
      pl.PoolAddidx = static_cast<std::uint8_t>(n);
    }
    Send(out, r, Code(SC::DONDEN), RecordCodec::Encode(d));
  }
  OfferTurn(s, out);
  deadlineMs_ = nowMs_ + kDondenMs;
  return {};
}

std::string TableEngine::Magic(int s, std::uint8_t card, Out& out) {
  if (phase_ != Phase::kMagic) return "magic choice that was not offered";
  if (s != actor_) return "magic choice from the other seat";
  const int i = HandShape::Index(card);
  if (i < 0 || !magicList_[static_cast<std::size_t>(i)]) return "magic card not on offer";
  const auto it = std::find(live_.begin(), live_.end(), card);
  std::iter_swap(it, live_.end() - 1);
  live_.pop_back();
  GiveCard(s, card, false, out);
  return {};
}

void TableEngine::StartOpportunity(int due, Out& out) {
  for (int s : {due, Other(due)}) {
    const TableSeat& me = seats_[static_cast<std::size_t>(s)];
    if (!me.ready || opportunityDone_[static_cast<std::size_t>(s)]) continue;
    opportunityDone_[static_cast<std::size_t>(s)] = true;
    // Ten cards this seat has not seen: the other hand and the dead wall's hidden cards.
    std::vector<std::uint8_t> unseen;
    const TableSeat& them = seats_[static_cast<std::size_t>(Other(s))];
    for (std::uint8_t c : them.hand) {
      if (c != 0) unseen.push_back(c);
    }
    for (std::size_t k = static_cast<std::size_t>(shownUpper_); k < 10; ++k)
      unseen.push_back(dead_[k]);
    for (std::size_t k = 10 + static_cast<std::size_t>(kongs_); k < 14; ++k)
      unseen.push_back(dead_[k]);
    random_.Shuffle(unseen);
    OpportunityMJ13Data o;
    std::copy_n(unseen.begin(), std::min<std::size_t>(unseen.size(), 10), o.list.begin());
    o.HuNO = 3;
    for (std::uint8_t k = 0; k < 3; ++k) {
      if (o.list[k] != 0 && CanWinWith(s, o.list[k])) {
        o.HuNO = k;
        break;
      }
    }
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

std::string TableEngine::Opportunity(int s, Out& out) {
  if (phase_ != Phase::kOpportunity) return "last-opportunity answer that was not offered";
  if (s != actor_) return "last-opportunity answer from the other seat";
  if (opportunityHit_ < 3) {
    TableSeat& me = seats_[static_cast<std::size_t>(s)];
    me.pick = opportunityList_[opportunityHit_];
    lastDiscard_ = false;
    Win(s, true, me.pick, out);
    return {};
  }
  StartOpportunity(Other(s), out);
  return {};
}

// ---- the end ------------------------------------------------------------------------------

bool TableEngine::CanWinWith(int s, std::uint8_t card) const {
  const TableSeat& me = seats_[static_cast<std::size_t>(s)];
  return HandShape::IsComplete(me.ConcealedWith(card), me.Melds());
}

bool TableEngine::CanWinDrawn(int s) const {
  const TableSeat& me = seats_[static_cast<std::size_t>(s)];
  const HandShape::Counts c = me.Concealed();
  if (HandShape::IsComplete(c, me.Melds())) return true;
  return draws_[static_cast<std::size_t>(s)] == 1 && !anyClaim_ && HandShape::IsUnrelated(c);
}

std::vector<std::uint8_t> TableEngine::WaitsOf(int s) const {
  const TableSeat& me = seats_[static_cast<std::size_t>(s)];
  return HandShape::Waits(me.Concealed(), me.Melds());
}

void TableEngine::Win(int s, bool selfDrawn, std::uint8_t winCard, Out& out) {
  Score(s, selfDrawn, winCard);
  if (!selfDrawn) {
    // The winning card joins the winner's cards as its drawn card.
    seats_[static_cast<std::size_t>(s)].pick = winCard;
    auto& pool = seats_[static_cast<std::size_t>(Other(s))].pool;
    if (claimKind_ == ClaimKind::kDiscard && !pool.empty()) pool.pop_back();
  }
  EndHand(out);
}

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
  context.lastDraw = selfDrawn && live_.empty();
  context.firstDraw = selfDrawn && draws_[static_cast<std::size_t>(s)] == 1 && !anyClaim_;
  context.dealer = s == dealer_;
  for (int k = 0; k < shownUpper_; ++k)
    context.indicators.push_back(dead_[static_cast<std::size_t>(k)]);
  if (me.ready) {
    for (int k = 0; k < shownUpper_; ++k) {
      context.indicators.push_back(dead_[static_cast<std::size_t>(5 + k)]);
    }
  }
  const auto hand =
      Hand::FromModel(me.hand, selfDrawn ? me.pick : winCard, me.epgCards, me.epgList);
  Result<HandScore> scored =
      hand ? HandScorer::Score(*hand, context) : Result<HandScore>(hand.error());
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
  for (const HandScore::Pattern& p : score.patterns) {
    o.patterns.push_back(p.id);
    o.han.push_back(p.han);
  }
  o.limitPatterns = score.limits;
  o.hanTotal = score.Total();
  o.tier = score.Tier();
  const std::int64_t stake = config_.bigSlam ? config_.bigStake : config_.stake;
  o.amount = stake * config_.multipliers[static_cast<std::size_t>(o.tier)];
  outcome_ = o;
  score_ = score;
}

void TableEngine::EndHand(Out& out) {
  for (int r = 0; r < 2; ++r) {
    EndMJ13Data end;
    end.HuPlayerID = outcome_.winner < 0 || outcome_.winner == r ? 0 : 1;
    for (int k = 0; k < 2; ++k) {
      const int who = k == 0 ? r : Other(r);
      const TableSeat& t = seats_[static_cast<std::size_t>(who)];
      auto& pl = end.Data[static_cast<std::size_t>(k)];
      pl.HandCards = t.hand;
      pl.PickCard = t.pick;
      pl.EPGCards = t.epgCards;
      pl.EPGList = t.epgList;
    }
    if (outcome_.winner >= 0) {
      score_.FillEnd(end, end.HuPlayerID);
      end.HuPick = outcome_.selfDrawn;
      end.Right = static_cast<std::uint8_t>(shownUpper_);
      if (seats_[static_cast<std::size_t>(outcome_.winner)].ready) {
        for (int k = 0; k < shownUpper_; ++k) {
          end.LRight[static_cast<std::size_t>(k)] = dead_[static_cast<std::size_t>(5 + k)];
        }
      }
    }
    ParameterTable record = RecordCodec::Encode(end);
    record.Emplace<std::vector<std::uint8_t>>(kSeedKeyEnd, seed_.begin(), seed_.end());
    Send(out, r, Code(SC::END), std::move(record));
  }
  phase_ = Phase::kEnded;
  deadlineMs_ = INT64_MAX;
}

// ---- messages -----------------------------------------------------------------------------

void TableEngine::Send(Out& out, int to, std::uint8_t code, ParameterTable record) const {
  ParameterTable event;
  event.Reserve(2);
  event.Emplace<std::uint8_t>(0, code);
  event.Emplace<NestedTable>(1, std::move(record));
  out.push_back({to, std::move(event)});
}

std::uint8_t TableEngine::Shown(std::uint8_t card) const {
  if (card == 0 || Revealed()) return card;
  return kHiddenCard;
}

void TableEngine::SendTips(Out& out, int actor, std::uint8_t kind, std::uint8_t card,
                           std::uint8_t pos) const {
  TipsMJ13Data tips;
  tips.pid = 1;
  tips.kind = kind;
  // A draw is seen face down unless a ready mark has opened the hands; a discard face up.
  tips.card = kind == TipsMJ13Data::DRAW ? Shown(card) : card;
  tips.pos = pos;
  Send(out, Other(actor), Code(SC::TIPS), RecordCodec::Encode(tips));
}

void TableEngine::SendMeld(Out& out, int actor, std::uint8_t action, std::uint8_t took) const {
  const TableSeat& t = seats_[static_cast<std::size_t>(actor)];
  SelectMJ13Data sel;
  sel.pid = 1;
  sel.Action = action;
  sel.SelectParameter[0] = took;
  for (std::size_t i = 0; i < 13; ++i) sel.CData.HandCards[i] = Shown(t.hand[i]);
  sel.CData.PickCard = Shown(t.pick);
  sel.CData.EPGCards = t.epgCards;
  sel.CData.EPGList = t.epgList;
  sel.CData.EPGCardid = t.epgCardid;
  sel.CData.EPGListid = t.epgListid;
  Send(out, Other(actor), Code(SC::SELECT), RecordCodec::Encode(sel));
}

}  // namespace mj::server

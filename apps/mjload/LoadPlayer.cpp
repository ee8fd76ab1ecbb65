#include "LoadPlayer.h"

#include <algorithm>

#include "app/PlayerState.h"
#include "protocol/MJ13Message.h"
#include "protocol/TableMoveRows.h"
#include "rules/MJ_D.h"
#include "server/bots/TableBot.h"

namespace mj::load {

namespace {

using CC = ClientMJ13Code;
using Act = SelectMJ13Data::ActionCode;
using Move = TableMove;

}  // namespace

LoadPlayer::LoadPlayer(Style style) : style_(style) {}

LoadPlayer::~LoadPlayer() = default;

ParameterTable LoadPlayer::Ready() { return TableMoveRows::Ready(); }

bool LoadPlayer::AnsweredAtOnce(const ParameterTable& operation) {
  const auto opened = MJ13Message::Open(operation);
  if (!opened) return false;
  switch (static_cast<CC>(opened->code)) {
    case CC::MAGIC:
    case CC::OPPORTUNITY:
      return true;
    case CC::OWN_TURN:
    case CC::ANSWER:
    case CC::DONDEN: {
      const auto sel = SelectMJ13Data::ToData(*opened->record);
      if (!sel) return false;
      return sel->Action == Act::PASS || sel->Action == Act::WIN || sel->Action == Act::KONG ||
             sel->Action == Act::DONDEN;
    }
    default:
      return false;
  }
}

LoadPlayer::Step LoadPlayer::OnRecord(const ParameterTable& event) {
  step_ = {};
  // Every record must decode, of a code the client knows: anything else is a protocol error.
  if (ReceiveEvent(event) != Received::kApplied) {
    Step malformed;
    malformed.malformed = true;
    return malformed;
  }
  Step step = std::move(step_);
  if (bot_) {
    // The bot follows every record; where it answers, its answer is the player's.
    std::vector<ParameterTable> ops = bot_->OnMessage(event);
    if (!ops.empty()) step.answer = std::move(ops.front());
  }
  if (step.handEnded) bot_.reset();
  if (step.answer) step.timed = AnsweredAtOnce(*step.answer);
  return step;
}

void LoadPlayer::OnStart(const StartMJ13Data& /*deal*/, const ParameterTable& /*record*/) {
  step_.handStarted = true;
  if (style_ == Style::kBot) bot_ = std::make_unique<server::TableBot>();
  step_.answer = TableMoveRows::Message(Move::kExchange, ChangeMJ13Data{});
}

void LoadPlayer::OnSnapshot(const SnapshotMJ13Data& /*snapshot*/) {
  step_.handStarted = true;
  bot_.reset();  // it has not followed this hand's cards
}

void LoadPlayer::OnCheck(const CheckMJ13Data& check) {
  if (check.PickCard == 0) {
    // A discard on offer: take the win, pass the rest.
    step_.answer = TableMoveRows::Select(check.canHu ? Move::kClaimWin : Move::kPass);
  } else if (check.canHu) {
    step_.answer = TableMoveRows::Select(Move::kSelfWin);
  } else if (check.TingSelectCnt > 0 && check.TingSelectPos[13] != 0) {
    step_.answer = TableMoveRows::Select(Move::kDeclareReady, check.PickCard);
  } else {
    step_.answer = TableMoveRows::Select(Move::kDiscard, check.PickCard);
  }
}

void LoadPlayer::OnMagic(const MagicMJ13Data& magic) {
  MagicMJ13Data answer;
  const auto first = std::find(magic.list.begin(), magic.list.end(), true);
  if (first != magic.list.end()) {
    answer.card = MagicMJ13Data::CardOf(static_cast<std::size_t>(first - magic.list.begin()));
  }
  step_.answer = TableMoveRows::Message(Move::kMagic, answer);
}

void LoadPlayer::OnOpportunity(const OpportunityMJ13Data& /*offer*/) {
  step_.answer = TableMoveRows::Message(Move::kOpportunity, OpportunityMJ13Data{});
}

void LoadPlayer::OnEnd(const EndMJ13Data& end, const ParameterTable& /*record*/) {
  step_.end = end;
  step_.handEnded = true;
}

std::int64_t LoadPlayer::HandNet(const EndMJ13Data& end, std::int32_t stake, std::int64_t wallet) {
  static const PlayerState kPayouts;
  return MJ_D::Moved(end, stake, kPayouts.g_betVal, wallet);
}

}  // namespace mj::load

#include "LoadPlayer.h"

#include <algorithm>

#include "app/PlayerState.h"
#include "protocol/ChangeMJ13Data.h"
#include "protocol/CheckMJ13Data.h"
#include "protocol/DondenMJ13Data.h"
#include "protocol/LizhMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "protocol/MagicMJ13Data.h"
#include "protocol/OpportunityMJ13Data.h"
#include "protocol/SelectMJ13Data.h"
#include "protocol/SnapshotMJ13Data.h"
#include "protocol/StartMJ13Data.h"
#include "protocol/TipsMJ13Data.h"
#include "rules/MJ_D.h"
#include "server/bots/TableBot.h"

namespace mj::load {

namespace {

using SC = ServerMJ13Code;
using CC = ClientMJ13Code;
using Act = SelectMJ13Data::ActionCode;

ParameterTable Select(CC code, std::uint8_t action, std::uint8_t card = 0) {
  SelectMJ13Data sel;
  sel.Action = action;
  sel.SelectParameter[0] = card;
  return MJ13Message::Build(code, sel);
}

template <class R>
bool Decodes(const ParameterTable& record) {
  return R::ToData(record).has_value();
}

}  // namespace

LoadPlayer::LoadPlayer(Style style) : style_(style) {}

LoadPlayer::~LoadPlayer() = default;

ParameterTable LoadPlayer::Ready() { return MJ13Message::BuildReady(); }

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
  Step step;
  const auto opened = MJ13Message::Open(event);
  if (!opened) {
    step.malformed = true;
    return step;
  }
  const ParameterTable& record = *opened->record;
  switch (static_cast<SC>(opened->code)) {
    case SC::START:
      step.malformed = !Decodes<StartMJ13Data>(record);
      step.handStarted = !step.malformed;
      step.answer = MJ13Message::Build(CC::CHANGE, ChangeMJ13Data{});
      break;
    case SC::SNAPSHOT:
      step.malformed = !Decodes<SnapshotMJ13Data>(record);
      step.handStarted = !step.malformed;
      break;
    case SC::CHECK: {
      const auto check = CheckMJ13Data::ToData(record);
      if (!check) {
        step.malformed = true;
        break;
      }
      if (check->PickCard == 0) {
        // A discard on offer: take the win, pass the rest.
        step.answer = check->canHu ? Select(CC::OWN_TURN, Act::WIN) : Select(CC::ANSWER, Act::PASS);
      } else if (check->canHu) {
        step.answer = Select(CC::OWN_TURN, Act::WIN);
      } else if (check->TingSelectCnt > 0 && check->TingSelectPos[13] != 0) {
        step.answer = Select(CC::OWN_TURN, Act::READY, check->PickCard);
      } else {
        step.answer = Select(CC::OWN_TURN, Act::DISCARD, check->PickCard);
      }
      break;
    }
    case SC::MAGIC: {
      const auto magic = MagicMJ13Data::ToData(record);
      if (!magic) {
        step.malformed = true;
        break;
      }
      MagicMJ13Data answer;
      const auto first = std::find(magic->list.begin(), magic->list.end(), true);
      if (first != magic->list.end()) {
        answer.card = MagicMJ13Data::CardOf(static_cast<std::size_t>(first - magic->list.begin()));
      }
      step.answer = MJ13Message::Build(CC::MAGIC, answer);
      break;
    }
    case SC::OPPORTUNITY:
      step.malformed = !Decodes<OpportunityMJ13Data>(record);
      step.answer = MJ13Message::Build(CC::OPPORTUNITY, OpportunityMJ13Data{});
      break;
    case SC::END:
      step.end = EndMJ13Data::ToData(record);
      step.malformed = !step.end;
      step.handEnded = !step.malformed;
      break;
    case SC::CHANGE:
      step.malformed = !Decodes<ChangeMJ13Data>(record);
      break;
    case SC::LIZH:
      step.malformed = !Decodes<LizhMJ13Data>(record);
      break;
    case SC::DONDEN:
      step.malformed = !Decodes<DondenMJ13Data>(record);
      break;
    case SC::SELECT:
      step.malformed = !Decodes<SelectMJ13Data>(record);
      break;
    case SC::TIPS:
      step.malformed = !Decodes<TipsMJ13Data>(record);
      break;
    default:
      step.malformed = true;
      break;
  }
  if (step.malformed) {
    step.answer.reset();
    return step;
  }
  if (style_ == Style::kBot) {
    if (step.handStarted) {
      bot_ = opened->code == static_cast<std::uint8_t>(SC::START)
                 ? std::make_unique<server::TableBot>()
                 : nullptr;
    }
    if (bot_) {
      // The bot follows every record; where it answers, its answer is the player's.
      std::vector<ParameterTable> ops = bot_->OnMessage(event);
      if (!ops.empty()) step.answer = std::move(ops.front());
    }
    if (step.handEnded) bot_.reset();
  }
  if (step.answer) step.timed = AnsweredAtOnce(*step.answer);
  return step;
}

std::int64_t LoadPlayer::HandNet(const EndMJ13Data& end, std::int32_t stake, std::int64_t wallet) {
  static const PlayerState kPayouts;
  return MJ_D::Moved(end, stake, kPayouts.g_betVal, wallet);
}

}  // namespace mj::load

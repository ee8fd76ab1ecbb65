#include "server/table/HandReplay.h"

#include "protocol/ChangeMJ13Data.h"
#include "protocol/CheckMJ13Data.h"
#include "protocol/EndMJ13Data.h"
#include "protocol/LizhMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "protocol/MagicMJ13Data.h"
#include "protocol/OpportunityMJ13Data.h"
#include "protocol/SelectMJ13Data.h"
#include "protocol/StartMJ13Data.h"
#include "protocol/TipsMJ13Data.h"
#include "rules/MJ_D.h"

namespace mj::server {

namespace {

using SC = ServerMJ13Code;

template <class Cards>
std::string List(const Cards& cards) {
  std::string out = "[";
  bool first = true;
  for (auto c : cards) {
    if (c == 0) continue;
    if (!first) out += ' ';
    out += std::to_string(c);
    first = false;
  }
  out += ']';
  return out;
}

std::string Seat(int s) { return "seat " + std::to_string(s); }

// One line for a message, or none when the other side's copy tells it already.
std::string Line(const TableMessage& m) {
  const auto opened = MJ13Message::Open(m.event);
  if (!opened) return {};
  const ParameterTable& r = *opened->record;
  const int other = 1 - m.seat;
  switch (static_cast<SC>(opened->code)) {
    case SC::START:
      if (const auto d = StartMJ13Data::ToData(r)) {
        return Seat(m.seat) + " is dealt " + List(d->HandCards[0]) + ", indicator " +
               std::to_string(d->RightCard);
      }
      break;
    case SC::CHANGE:
      if (const auto d = ChangeMJ13Data::ToData(r)) {
        return Seat(m.seat) + " holds " + List(d->pos_card) + " after the exchange";
      }
      break;
    case SC::CHECK:
      if (const auto c = CheckMJ13Data::ToData(r)) {
        std::string line = c->PickCard != 0
                               ? Seat(m.seat) + " draws " + std::to_string(c->PickCard)
                               : Seat(m.seat) + " is offered " + std::to_string(c->OutCard);
        if (c->canHu) line += ", may win";
        if (c->TingSelectCnt > 0) line += ", may declare ready";
        if (c->GangCount > 0) line += ", may kong";
        if (c->PongValue != 0) line += ", may pong";
        if (c->EatCount > 0) line += ", may chow";
        return line;
      }
      break;
    case SC::TIPS:
      if (const auto t = TipsMJ13Data::ToData(r); t && t->kind == TipsMJ13Data::DISCARD) {
        return Seat(other) + " discards " + std::to_string(t->card);
      }
      break;
    case SC::SELECT:
      if (const auto s = SelectMJ13Data::ToData(r)) {
        const char* what = s->Action == 1   ? " chows, melds "
                           : s->Action == 2 ? " pongs, melds "
                                            : " kongs, melds ";
        return Seat(other) + what + List(s->CData.EPGCards);
      }
      break;
    case SC::LIZH:
      if (const auto l = LizhMJ13Data::ToData(r)) {
        std::string line;
        if (l->pid == 0 && l->TingList[0] != 0) {
          line = Seat(m.seat) + " declares ready, waiting for " + List(l->TingList);
        }
        if (l->RightCard != 0 && m.seat == 0) {
          line += (line.empty() ? "" : "; ");
          line += "indicator " + std::to_string(l->RightCard) + " shown";
        }
        return line;
      }
      break;
    case SC::MAGIC:
      if (const auto g = MagicMJ13Data::ToData(r)) {
        std::string kinds;
        for (std::size_t i = 0; i < g->list.size(); ++i) {
          if (!g->list[i]) continue;
          kinds += kinds.empty() ? "" : " ";
          kinds += std::to_string(MagicMJ13Data::CardOf(i));
        }
        return Seat(m.seat) + " is offered the magic choice [" + kinds + "]";
      }
      break;
    case SC::OPPORTUNITY:
      if (const auto o = OpportunityMJ13Data::ToData(r)) {
        return Seat(m.seat) + " has the last opportunity " + List(o->list) +
               (o->HuNO < 3 ? ", turn-up " + std::to_string(o->HuNO) + " wins" : ", no win");
      }
      break;
    case SC::DONDEN:
      if (m.seat == 0) return "donden: the seats swap hands, melds, discards and marks";
      break;
    case SC::SNAPSHOT:
      return Seat(m.seat) + " comes back to the hand";
    case SC::END:
      if (m.seat != 0) break;
      if (const auto e = EndMJ13Data::ToData(r)) {
        if (e->HuCount == 0 && e->Hu2Count == 0) return "the hand is drawn";
        const int winner = e->HuPlayerID == 0 ? 0 : 1;
        std::string line =
            Seat(winner) + (e->HuPick ? " wins on its own draw:" : " wins on a discard:");
        for (std::uint8_t i = 0; i < e->Hu2Count; ++i) {
          line += ' ';
          line += MJ_D::HU2Name(e->HU2StringID[i]);
        }
        for (std::uint8_t i = 0; i < e->HuCount; ++i) {
          line += ' ';
          line += MJ_D::HUName(e->HUStringID[i]);
          line += ' ';
          line += std::to_string(e->HUTi[i]);
        }
        return line + ", " + std::to_string(MJ_D::CalculationTi(*e)) + " han";
      }
      break;
  }
  return {};
}

}  // namespace

std::string HandReplay::Describe(const HandLog& log) {
  TableEngine engine = log.NewEngine();
  std::string out =
      "dealer " + Seat(engine.dealer()) + ", stake " + std::to_string(log.config().stake) + "\n";
  for (const TableInput& in : log.inputs()) {
    const TableStep step = engine.Apply(in);
    std::string head = std::to_string(in.nowMs) + " ms: ";
    if (step.Refused()) {
      out += head + Seat(in.seat) + " refused: " + std::string(ToString(step.refusal)) + "\n";
      continue;
    }
    if (in.kind == TableInput::Kind::kTick && !step.messages.empty()) {
      out += head + "time runs out, the table plays the default\n";
    }
    for (const TableMessage& m : step.messages) {
      const std::string line = Line(m);
      if (!line.empty()) out += head + line + "\n";
    }
  }
  if (engine.Ended()) {
    const TableEngine::Outcome& o = engine.outcome();
    if (o.winner >= 0) {
      out += Seat(o.winner) + " receives " + std::to_string(o.amount) + " from " +
             Seat(1 - o.winner) + "\n";
    }
  } else {
    out += "the log ends before the hand\n";
  }
  return out;
}

}  // namespace mj::server

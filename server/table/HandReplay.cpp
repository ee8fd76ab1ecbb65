/*
 * Turns a recorded hand into readable text by playing its inputs again through a fresh engine.
 * Describe applies the inputs in log order, passes each step's messages to MessageLines, and puts
 * the input's time before every line that comes back. MessageLines lets the base class decode an
 * event and call the matching callback, which leaves its sentence in line_. An empty line_ means
 * there is nothing to tell.
 */
#include "server/table/HandReplay.h"

#include <array>
#include <utility>

#include "protocol/TableRecordHandler.h"
#include "rules/MJ_D.h"

namespace mj::server {

namespace {

// Zero is an empty slot and is skipped wherever it stands: {5, 0, 7} gives [5 7], and all zeros
// give [].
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

// The lines of a hand's messages, one each, or none when the other side's copy tells it
// already.
class MessageLines : private TableRecordHandler {
 public:
  // The messages of another input follow.
  void NextInput() { afterDonden_ = {}; }
  // The seats must be set before ReceiveEvent, because the callbacks read them. Clearing line_
  // keeps a silent message from repeating the previous sentence.
  std::string Of(const TableMessage& m) {
    seat_ = m.seat;
    other_ = 1 - m.seat;
    line_.clear();
    ReceiveEvent(m.event);
    return line_;
  }

 private:
  // Index 0 is the receiver's own hand, so each seat's copy yields its own line.
  void OnStart(const StartMJ13Data& d, const ParameterTable& /*record*/) override {
    line_ = Seat(seat_) + " is dealt " + List(d.HandCards[0]) + ", indicator " +
            std::to_string(d.RightCard);
  }
  void OnChange(const ChangeMJ13Data& d) override {
    line_ = Seat(seat_) + " holds " + List(d.pos_card) + " after the exchange";
  }
  // The exchange reads and clears the flag, so only the first check a seat gets after a donden
  // counts as a repeated turn.
  void OnCheck(const CheckMJ13Data& c) override {
    // The donden's own step offers the turn again, with the card drawn before it.
    const bool again = std::exchange(afterDonden_[static_cast<std::size_t>(seat_)], false);
    line_ = c.PickCard == 0 ? Seat(seat_) + " is offered " + std::to_string(c.OutCard)
            : again ? Seat(seat_) + " is offered its turn again with " + std::to_string(c.PickCard)
                    : Seat(seat_) + " draws " + std::to_string(c.PickCard);
    if (c.canHu) line_ += ", may win";
    if (c.TingSelectCnt > 0) line_ += ", may declare ready";
    if (c.GangCount > 0) line_ += ", may kong";
    if (c.PongValue != 0) line_ += ", may pong";
    if (c.EatCount > 0) line_ += ", may chow";
  }
  // The tip reaches the seat that did not discard: a copy for seat 1 reads "seat 0 discards".
  void OnTips(const TipsMJ13Data& t) override {
    if (t.kind == TipsMJ13Data::DISCARD)
      line_ = Seat(other_) + " discards " + std::to_string(t.card);
  }
  // Told from the opposite seat's copy, like a discard; an action that is neither chow nor pong
  // reads as a kong.
  void OnSelect(const SelectMJ13Data& s) override {
    const char* what = s.Action == SelectMJ13Data::CHOW   ? " chows, melds "
                       : s.Action == SelectMJ13Data::PONG ? " pongs, melds "
                                                          : " kongs, melds ";
    line_ = Seat(other_) + what + List(s.CData.EPGCards);
  }
  // One message can carry a declaration, an indicator or both, joined by "; ". The indicator is
  // told from seat 0's copy alone, or it would appear twice.
  void OnLizh(const LizhMJ13Data& l) override {
    if (l.pid == 0 && l.TingList[0] != 0) {
      line_ = Seat(seat_) + " declares ready, waiting for " + List(l.TingList);
    }
    if (l.RightCard != 0 && seat_ == 0) {
      line_ += (line_.empty() ? "" : "; ");
      line_ += "indicator " + std::to_string(l.RightCard) + " shown";
    }
  }
  void OnMagic(const MagicMJ13Data& g) override {
    std::string kinds;
    for (std::size_t i = 0; i < g.list.size(); ++i) {
      if (!g.list[i]) continue;
      kinds += kinds.empty() ? "" : " ";
      kinds += std::to_string(MagicMJ13Data::CardOf(i));
    }
    line_ = Seat(seat_) + " is offered the magic choice [" + kinds + "]";
  }
  void OnOpportunity(const OpportunityMJ13Data& o) override {
    line_ = Seat(seat_) + " has the last opportunity " + List(o.list) +
            (o.HuNO < 3 ? ", turn-up " + std::to_string(o.HuNO) + " wins" : ", no win");
  }
  void OnDonden(const DondenMJ13Data& /*swapped*/) override {
    // Set for both seats, although only seat 0's copy gives a line, because each seat's next check
    // depends on its own flag.
    afterDonden_[static_cast<std::size_t>(seat_)] = true;
    if (seat_ == 0) line_ = "donden: the seats swap hands, melds, discards and marks";
  }
  void OnSnapshot(const SnapshotMJ13Data& /*snapshot*/) override {
    line_ = Seat(seat_) + " comes back to the hand";
  }
  void OnEnd(const EndMJ13Data& e, const ParameterTable& /*record*/) override {
    if (seat_ != 0) return;
    if (e.HuCount == 0 && e.Hu2Count == 0) {
      line_ = "the hand is drawn";
      return;
    }
    // Only seat 0's copy gets this far, so a HuPlayerID of 0 can be read directly as seat 0.
    const int winner = e.HuPlayerID == 0 ? 0 : 1;
    line_ = Seat(winner) + (e.HuPick ? " wins on its own draw:" : " wins on a discard:");
    for (std::uint8_t i = 0; i < e.Hu2Count; ++i) {
      line_ += ' ';
      line_ += MJ_D::HU2Name(e.HU2StringID[i]);
    }
    for (std::uint8_t i = 0; i < e.HuCount; ++i) {
      line_ += ' ';
      line_ += MJ_D::HUName(e.HUStringID[i]);
      line_ += ' ';
      line_ += std::to_string(e.HUTi[i]);
    }
    line_ += ", " + std::to_string(MJ_D::CalculationTi(e)) + " han";
  }

  int seat_ = 0;
  int other_ = 1;
  std::string line_;
  std::array<bool, 2> afterDonden_{};
};

}  // namespace

std::string HandReplay::Describe(const HandLog& log) {
  TableEngine engine = log.NewEngine();
  std::string out =
      "dealer " + Seat(engine.dealer()) + ", stake " + std::to_string(log.config().stake) + "\n";
  MessageLines lines;
  for (const TableInput& in : log.inputs()) {
    const TableStep step = engine.Apply(in);
    // Drops any donden flag left from the previous input; otherwise a real draw later would read
    // as a repeated turn.
    lines.NextInput();
    std::string head = std::to_string(in.nowMs) + " ms: ";
    // A refused input gets its own line and the replay goes on with the next one.
    if (step.Refused()) {
      out += head + Seat(in.seat) + " refused: " + std::string(ToString(step.refusal)) + "\n";
      continue;
    }
    // A tick that yields no messages leaves no trace in the text.
    if (in.kind == TableInput::Kind::kTick && !step.messages.empty()) {
      out += head + "time runs out, the table plays the default\n";
    }
    for (const TableMessage& m : step.messages) {
      const std::string line = lines.Of(m);
      if (!line.empty()) out += head + line + "\n";
    }
  }
  // A finished hand without a winner adds nothing here.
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

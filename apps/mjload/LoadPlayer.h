#pragma once

#include <cstdint>
#include <optional>

#include "protocol/EndMJ13Data.h"
#include "wire/ParameterTable.h"

namespace mj::load {

// The automatic player of a load client: the simplest legal answer to each table record, as
// a person who lets the table lead would give it. No exchange, the drawn card discarded (or
// declared ready with when the table offers that), a win taken whenever offered, every other
// claim passed, the first card of a magic choice, the last opportunity as dealt.
class LoadPlayer {
 public:
  // What a table record asks of the client.
  struct Step {
    bool malformed = false;  // the record did not decode: a protocol error
    bool handStarted = false;
    bool handEnded = false;
    std::optional<EndMJ13Data> end;
    std::optional<ParameterTable> answer;  // operation 5 to send, if any
    // Whether the server answers the answer by itself, at once, so its round trip measures
    // the server (a claim passed is answered by the own draw; a discard waits on the other
    // seat, an exchange and the ready on both).
    bool timed = false;
  };

  // event: the parameters of event 5.
  static Step OnRecord(const ParameterTable& event);
  // The table's ready (operation 5, code 2): sent when seated and to come back to a hand.
  static ParameterTable Ready();
  // What the end record says this seat won (positive), paid (negative) or neither, at a stake
  // with the client's payout table; the server pays a loser's whole wallet at most.
  static std::int64_t HandNet(const EndMJ13Data& end, std::int32_t stake, std::int64_t wallet);
};

}  // namespace mj::load

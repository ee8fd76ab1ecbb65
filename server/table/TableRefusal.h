#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

namespace mj::server {

// Why a table refused an input. Nothing changed; the host logs it once.
enum class TableRefusal : std::uint8_t {
  kNone,
  kNoSuchSeat,
  kMalformed,        // no message code, no record, a record that does not decode or a bad value
  kUnknownMove,      // a message code and action that make no move
  kHandOver,         // the hand has ended
  kWrongPhase,       // a move the table does not take now
  kNotYourTurn,      // a move that only the other seat may make now
  kAlreadyAnswered,  // a second ready message or exchange
  kNotOffered,       // the current offer does not hold it (option, card, claim)
  kCardNotHeld,      // a discard of a card the seat does not hold
  kReadyDrawnOnly,   // a ready hand discards only what it draws
  kDondenLimit,      // a donden past the limit of a hand
};

std::string_view ToString(TableRefusal refusal);
inline std::ostream& operator<<(std::ostream& out, TableRefusal refusal) {
  return out << ToString(refusal);
}

}  // namespace mj::server

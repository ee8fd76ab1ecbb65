/*
 * Turns a refusal into a short fixed text, which the stream operator in the header prints; the
 * views point at string literals, so they stay valid for the whole run.
 */
#include "server/table/TableRefusal.h"

namespace mj::server {

std::string_view ToString(TableRefusal refusal) {
  switch (refusal) {
    case TableRefusal::kNone:
      return "none";
    case TableRefusal::kNoSuchSeat:
      return "no such seat";
    case TableRefusal::kMalformed:
      return "malformed table message";
    case TableRefusal::kUnknownMove:
      return "no such move";
    case TableRefusal::kHandOver:
      return "the hand is over";
    case TableRefusal::kWrongPhase:
      return "a move the table does not take now";
    case TableRefusal::kNotYourTurn:
      return "a move of the other seat";
    case TableRefusal::kAlreadyAnswered:
      return "answered already";
    case TableRefusal::kNotOffered:
      return "not offered";
    case TableRefusal::kCardNotHeld:
      return "a card not held";
    case TableRefusal::kReadyDrawnOnly:
      return "a ready hand discards what it draws";
    case TableRefusal::kDondenLimit:
      return "no donden left";
  }
  // Only a value cast from outside the enumerators gets here; a new enumerator needs its own case
  // above.
  return "unknown refusal";
}

}  // namespace mj::server

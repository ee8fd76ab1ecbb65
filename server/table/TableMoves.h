#pragma once

#include <array>
#include <cstdint>

#include "core/Result.h"
#include "protocol/MJ13Message.h"
#include "protocol/SelectMJ13Data.h"
#include "server/table/TablePhase.h"
#include "server/table/TableRefusal.h"
#include "wire/ParameterTable.h"

namespace mj::server {

enum class TableMove : std::uint8_t {
  kReady,
  kExchange,
  kDiscard,
  kDeclareReady,
  kSelfWin,
  kSelfKong,
  kDonden,
  kClaimWin,
  kClaimKong,
  kChow,
  kPong,
  kPass,
  kMagic,
  kOpportunity,
};

// What a move must match in the table's current offer before it is applied.
enum class OfferMatch : std::uint8_t {
  kOncePerSeat,   // each seat answers once
  kHeldCard,      // the drawn card or a hand card; a ready hand only the drawn card
  kReadyDiscard,  // a card the offer marked as a ready discard
  kWin,           // the offer says the seat may win
  kKongOption,    // an option index below the offer's kong count
  kDondenLeft,    // a drawn card, and donden exchanges left
  kClaimKong,     // option 0 of a discard the offer lets the seat kong
  kChowOption,    // an option below the offer's chow count, then a discard held after it
  kPong,          // the offer's pong, then a discard held after it
  kAnything,
  kMagicCard,  // a card of the offered magic list
};

struct TableMoveRule {
  TableMove move;
  ClientMJ13Code code;
  std::uint8_t action;  // the select record's action; 0 for the moves that carry none
  TablePhase phase;
  bool actorOnly;  // only the seat the table waits for; otherwise each seat once
  OfferMatch match;
};

// Every input a seat may send, in which phase and for which seat, and what it must match:
// declared once, read by the table's validation, by the bots and by the tests.
class TableMoves {
 public:
  using Act = SelectMJ13Data::ActionCode;
  using CC = ClientMJ13Code;
  using P = TablePhase;
  using M = OfferMatch;

  static constexpr std::array<TableMoveRule, 14> kRules = {{
      {TableMove::kReady, CC::READY, 0, P::kWaitReady, false, M::kOncePerSeat},
      {TableMove::kExchange, CC::CHANGE, 0, P::kExchange, false, M::kOncePerSeat},
      {TableMove::kDiscard, CC::OWN_TURN, Act::DISCARD, P::kTurn, true, M::kHeldCard},
      {TableMove::kDeclareReady, CC::OWN_TURN, Act::READY, P::kTurn, true, M::kReadyDiscard},
      {TableMove::kSelfWin, CC::OWN_TURN, Act::WIN, P::kTurn, true, M::kWin},
      {TableMove::kSelfKong, CC::OWN_TURN, Act::KONG, P::kTurn, true, M::kKongOption},
      {TableMove::kDonden, CC::DONDEN, Act::DONDEN, P::kTurn, true, M::kDondenLeft},
      {TableMove::kClaimWin, CC::OWN_TURN, Act::WIN, P::kClaim, true, M::kWin},
      {TableMove::kClaimKong, CC::OWN_TURN, Act::KONG, P::kClaim, true, M::kClaimKong},
      {TableMove::kChow, CC::ANSWER, Act::CHOW, P::kClaim, true, M::kChowOption},
      {TableMove::kPong, CC::ANSWER, Act::PONG, P::kClaim, true, M::kPong},
      {TableMove::kPass, CC::ANSWER, Act::PASS, P::kClaim, true, M::kAnything},
      {TableMove::kMagic, CC::MAGIC, 0, P::kMagic, true, M::kMagicCard},
      {TableMove::kOpportunity, CC::OPPORTUNITY, 0, P::kOpportunity, true, M::kAnything},
  }};

  // Message codes whose record is a select record with an action.
  static bool CarriesAction(std::uint8_t code);
  // The rule of a code and action in a phase, or why there is none: no rule has that code and
  // action (kUnknownMove), or none of them is of this phase (kWrongPhase).
  static Result<const TableMoveRule*, TableRefusal> Find(TablePhase phase, std::uint8_t code,
                                                         std::uint8_t action);
  static const TableMoveRule& Of(TableMove move);
  // Operation 5 of a move that carries a select record, with its parameters.
  static ParameterTable Select(TableMove move, std::uint8_t p0 = 0, std::uint8_t p1 = 0);
};

}  // namespace mj::server

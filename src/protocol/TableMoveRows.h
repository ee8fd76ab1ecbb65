#pragma once

#include <array>
#include <cstdint>

#include "protocol/MJ13Message.h"
#include "protocol/SelectMJ13Data.h"
#include "protocol/TablePhase.h"
#include "wire/ParameterTable.h"

namespace mj {

// Every input a seat may send at the table.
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

// One legal move: the message code it travels under, the select record's action (0 for the
// moves that carry another record or none), the phase it may come in and whether only the seat
// the table waits for may send it (otherwise each seat once).
struct TableMoveRow {
  TableMove move;
  ClientMJ13Code code;
  std::uint8_t action;
  TablePhase phase;
  bool actorOnly;
};

// The rows of every legal move, declared once: the table checks each input against them, and
// the client, the bots and the load players build what they send from them.
class TableMoveRows {
 public:
  using Act = SelectMJ13Data::ActionCode;
  using CC = ClientMJ13Code;
  using P = TablePhase;

  static constexpr std::array<TableMoveRow, 14> kRows = {{
      {TableMove::kReady, CC::READY, 0, P::kWaitReady, false},
      {TableMove::kExchange, CC::CHANGE, 0, P::kExchange, false},
      {TableMove::kDiscard, CC::OWN_TURN, Act::DISCARD, P::kTurn, true},
      {TableMove::kDeclareReady, CC::OWN_TURN, Act::READY, P::kTurn, true},
      {TableMove::kSelfWin, CC::OWN_TURN, Act::WIN, P::kTurn, true},
      {TableMove::kSelfKong, CC::OWN_TURN, Act::KONG, P::kTurn, true},
      {TableMove::kDonden, CC::DONDEN, Act::DONDEN, P::kTurn, true},
      {TableMove::kClaimWin, CC::OWN_TURN, Act::WIN, P::kClaim, true},
      {TableMove::kClaimKong, CC::OWN_TURN, Act::KONG, P::kClaim, true},
      {TableMove::kChow, CC::ANSWER, Act::CHOW, P::kClaim, true},
      {TableMove::kPong, CC::ANSWER, Act::PONG, P::kClaim, true},
      {TableMove::kPass, CC::ANSWER, Act::PASS, P::kClaim, true},
      {TableMove::kMagic, CC::MAGIC, 0, P::kMagic, true},
      {TableMove::kOpportunity, CC::OPPORTUNITY, 0, P::kOpportunity, true},
  }};

  static constexpr const TableMoveRow& Of(TableMove move) {
    for (const TableMoveRow& row : kRows) {
      if (row.move == move) return row;
    }
    return kRows.front();
  }
  // Message codes whose record is a select record with an action.
  static bool CarriesAction(std::uint8_t code);

  // Operation 5 of a move that carries a select record, with its parameters.
  static ParameterTable Select(TableMove move, std::uint8_t p0 = 0, std::uint8_t p1 = 0);
  // Operation 5 of a move that carries another record (the exchange, the magic card, the last
  // opportunity's answer).
  template <class R>
  static ParameterTable Message(TableMove move, const R& record) {
    return MJ13Message::Build(Of(move).code, record);
  }
  // The table's ready message, which carries no record.
  static ParameterTable Ready() { return MJ13Message::BuildReady(); }
};

}  // namespace mj

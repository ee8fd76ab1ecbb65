#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/Result.h"
#include "protocol/TableMoveRows.h"
#include "server/table/TableRefusal.h"

namespace mj::server {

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

// A row of the shared legal moves with what the table checks it against.
struct TableMoveRule : TableMoveRow {
  OfferMatch match;
};

// The table's side of the legal moves: each row of TableMoveRows keyed to its offer match.
class TableMoves {
 public:
  using M = OfferMatch;

  struct Match {
    TableMove move;
    OfferMatch match;
  };
  static constexpr std::array<Match, TableMoveRows::kRows.size()> kMatches = {{
      {TableMove::kReady, M::kOncePerSeat},
      {TableMove::kExchange, M::kOncePerSeat},
      {TableMove::kDiscard, M::kHeldCard},
      {TableMove::kDeclareReady, M::kReadyDiscard},
      {TableMove::kSelfWin, M::kWin},
      {TableMove::kSelfKong, M::kKongOption},
      {TableMove::kDonden, M::kDondenLeft},
      {TableMove::kClaimWin, M::kWin},
      {TableMove::kClaimKong, M::kClaimKong},
      {TableMove::kChow, M::kChowOption},
      {TableMove::kPong, M::kPong},
      {TableMove::kPass, M::kAnything},
      {TableMove::kMagic, M::kMagicCard},
      {TableMove::kOpportunity, M::kAnything},
  }};

  // The shared rows in their order, each with its match.
  static constexpr std::array<TableMoveRule, TableMoveRows::kRows.size()> kRules = [] {
    std::array<TableMoveRule, TableMoveRows::kRows.size()> rules{};
    for (std::size_t i = 0; i < rules.size(); ++i) {
      const TableMoveRow& row = TableMoveRows::kRows[i];
      for (const Match& m : kMatches) {
        if (m.move == row.move) rules[i] = TableMoveRule{row, m.match};
      }
    }
    return rules;
  }();

  // The rule of a code and action in a phase, or why there is none: no rule has that code and
  // action (kUnknownMove), or none of them is of this phase (kWrongPhase).
  static Result<const TableMoveRule*, TableRefusal> Find(TablePhase phase, std::uint8_t code,
                                                         std::uint8_t action);
};

static_assert(
    [] {
      for (const TableMoveRow& row : TableMoveRows::kRows) {
        int n = 0;
        for (const TableMoves::Match& m : TableMoves::kMatches) n += m.move == row.move ? 1 : 0;
        if (n != 1) return false;
      }
      return true;
    }(),
    "every legal move needs exactly one offer match");

}  // namespace mj::server

/*
 * Looks up a move's rule by scanning kRules; the pointer returned stays valid, since kRules is
 * static.
 */
#include "server/table/TableMoves.h"

namespace mj::server {

Result<const TableMoveRule*, TableRefusal> TableMoves::Find(TablePhase phase, std::uint8_t code,
                                                            std::uint8_t action) {
  bool known = false;
  for (const TableMoveRule& rule : kRules) {
    if (static_cast<std::uint8_t>(rule.code) != code || rule.action != action) continue;
    if (rule.phase == phase) return &rule;
    // Keeps scanning, since a later row may pair them with this phase.
    known = true;
  }
  return known ? TableRefusal::kWrongPhase : TableRefusal::kUnknownMove;
}

}  // namespace mj::server

#include "server/table/TableMoves.h"

namespace mj::server {

bool TableMoves::CarriesAction(std::uint8_t code) {
  for (const TableMoveRule& rule : kRules) {
    if (static_cast<std::uint8_t>(rule.code) == code) return rule.action != 0;
  }
  return false;
}

Result<const TableMoveRule*, TableRefusal> TableMoves::Find(TablePhase phase, std::uint8_t code,
                                                            std::uint8_t action) {
  bool known = false;
  for (const TableMoveRule& rule : kRules) {
    if (static_cast<std::uint8_t>(rule.code) != code || rule.action != action) continue;
    if (rule.phase == phase) return &rule;
    known = true;
  }
  return known ? TableRefusal::kWrongPhase : TableRefusal::kUnknownMove;
}

const TableMoveRule& TableMoves::Of(TableMove move) {
  for (const TableMoveRule& rule : kRules) {
    if (rule.move == move) return rule;
  }
  return kRules.front();
}

ParameterTable TableMoves::Select(TableMove move, std::uint8_t p0, std::uint8_t p1) {
  const TableMoveRule& rule = Of(move);
  SelectMJ13Data sel;
  sel.Action = rule.action;
  sel.SelectParameter = {p0, p1, 0};
  return MJ13Message::Build(rule.code, sel);
}

}  // namespace mj::server

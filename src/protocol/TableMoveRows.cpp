/*
 * Answers questions about the move rows and builds select messages from them.
 */
#include "protocol/TableMoveRows.h"

namespace mj {

bool TableMoveRows::CarriesAction(std::uint8_t code) {
  for (const TableMoveRow& row : kRows) {
    // The first row with the code decides, so rows sharing a code must agree on zero or nonzero
    // action: all six OWN_TURN rows are nonzero.
    if (static_cast<std::uint8_t>(row.code) == code) return row.action != 0;
  }
  return false;
}

ParameterTable TableMoveRows::Select(TableMove move, std::uint8_t p0, std::uint8_t p1) {
  const TableMoveRow& row = Of(move);
  SelectMJ13Data sel;
  sel.Action = row.action;
  sel.SelectParameter = {p0, p1, 0};
  return MJ13Message::Build(row.code, sel);
}

}  // namespace mj

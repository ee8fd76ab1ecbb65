/*
 * Decodes the end record, with both players' nested tables under keys 1 and 2; one missing or
 * mistyped key in either fails the whole.
 */
#include "protocol/EndMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<EndMJ13Data::Player> EndMJ13Data::Player::ToData(const ParameterTable& table) {
  return RecordCodec::Decode<Player>(table);
}

std::optional<EndMJ13Data> EndMJ13Data::ToData(const ParameterTable& table) {
  return RecordCodec::Decode<EndMJ13Data>(table);
}

}  // namespace mj

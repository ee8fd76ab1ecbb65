/*
 * Decodes the two-player record and the single-player table nested in it, both through RecordCodec
 * with their own field lists.
 */
#include "protocol/DondenMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<DondenMJ13Data::Player> DondenMJ13Data::Player::ToData(const ParameterTable& table) {
  return RecordCodec::Decode<Player>(table);
}

std::optional<DondenMJ13Data> DondenMJ13Data::ToData(const ParameterTable& table) {
  return RecordCodec::Decode<DondenMJ13Data>(table);
}

}  // namespace mj

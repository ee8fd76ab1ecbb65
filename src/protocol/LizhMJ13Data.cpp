/*
 * Decodes a ready or treasure record; the card tables under keys 4 and 5 are required only when
 * key 3 is true.
 */
#include "protocol/LizhMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<LizhMJ13Data> LizhMJ13Data::ToData(const ParameterTable& table) {
  return RecordCodec::Decode<LizhMJ13Data>(table);
}

}  // namespace mj

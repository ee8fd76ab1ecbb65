/*
 * Converts the magic choice both ways; decoding needs at least 34 booleans under key 1 and ignores
 * extra ones.
 */
#include "protocol/MagicMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<MagicMJ13Data> MagicMJ13Data::ToData(const ParameterTable& table) {
  return RecordCodec::Decode<MagicMJ13Data>(table);
}

ParameterTable MagicMJ13Data::ToDictionary() const { return RecordCodec::Encode(*this); }

}  // namespace mj

/*
 * Converts a choice both ways; the cards under key 3 are written and required whatever the Action.
 */
#include "protocol/SelectMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<SelectMJ13Data> SelectMJ13Data::ToData(const ParameterTable& table) {
  return RecordCodec::Decode<SelectMJ13Data>(table);
}

ParameterTable SelectMJ13Data::ToDictionary() const { return RecordCodec::Encode(*this); }

}  // namespace mj

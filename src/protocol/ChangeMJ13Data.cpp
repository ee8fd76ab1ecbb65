/*
 * Converts the card exchange to and from a parameter table, with RecordCodec doing both
 * directions.
 */
#include "protocol/ChangeMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<ChangeMJ13Data> ChangeMJ13Data::ToData(const ParameterTable& table) {
  return RecordCodec::Decode<ChangeMJ13Data>(table);
}

ParameterTable ChangeMJ13Data::ToDictionary() const { return RecordCodec::Encode(*this); }

}  // namespace mj

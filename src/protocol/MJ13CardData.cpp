/*
 * Converts a player's cards from and to a table, both directions following the one kFields layout.
 */
#include "protocol/MJ13CardData.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<MJ13CardData> MJ13CardData::ToData(const ParameterTable& table) {
  return RecordCodec::Decode<MJ13CardData>(table);
}

ParameterTable MJ13CardData::ToDictionary() const { return RecordCodec::Encode(*this); }

}  // namespace mj

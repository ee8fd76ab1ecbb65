/*
 * Converts the draw both ways; a default record still writes all three keys, the list as ten
 * zeros.
 */
#include "protocol/OpportunityMJ13Data.h"

#include "protocol/RecordCodec.h"

namespace mj {

std::optional<OpportunityMJ13Data> OpportunityMJ13Data::ToData(const ParameterTable& table) {
  return RecordCodec::Decode<OpportunityMJ13Data>(table);
}

ParameterTable OpportunityMJ13Data::ToDictionary() const { return RecordCodec::Encode(*this); }

}  // namespace mj

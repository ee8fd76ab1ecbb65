/*
 * Converts a prize claim to and from its parameter table.
 */
#include "protocol/PrizeClaim.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<PrizeClaim> PrizeClaim::ToData(const ParameterTable& table) {
  // Empty strings still decode; a missing one refuses the whole claim.
  return MessageRecord::Decode<PrizeClaim>(table);
}

ParameterTable PrizeClaim::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj

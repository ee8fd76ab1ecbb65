/*
 * Reads and builds the seat grant's parameter table by way of MessageRecord's templates.
 */
#include "protocol/SeatGrant.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<SeatGrant> SeatGrant::ToData(const ParameterTable& table) {
  return MessageRecord::Decode<SeatGrant>(table);
}

ParameterTable SeatGrant::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj

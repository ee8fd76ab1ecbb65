/*
 * Passes the seat request's decoding and encoding to MessageRecord, instantiated for this type.
 */
#include "protocol/SeatRequest.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<SeatRequest> SeatRequest::ToData(const ParameterTable& table) {
  return MessageRecord::Decode<SeatRequest>(table);
}

ParameterTable SeatRequest::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj

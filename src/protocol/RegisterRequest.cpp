/*
 * Converts the registration request to and from its parameter table, leaving both directions to
 * MessageRecord's templates.
 */
#include "protocol/RegisterRequest.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<RegisterRequest> RegisterRequest::ToData(const ParameterTable& table) {
  return MessageRecord::Decode<RegisterRequest>(table);
}

ParameterTable RegisterRequest::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj

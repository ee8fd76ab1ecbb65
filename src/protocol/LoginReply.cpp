/*
 * Converts the login reply to and from its parameter table; decoding needs keys 0 to 6 present.
 */
#include "protocol/LoginReply.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<LoginReply> LoginReply::ToData(const ParameterTable& table) {
  return MessageRecord::Decode<LoginReply>(table);
}

ParameterTable LoginReply::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj

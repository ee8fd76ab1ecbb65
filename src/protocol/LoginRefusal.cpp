/*
 * Converts the login refusal to and from its parameter table by handing both directions to
 * MessageRecord.
 */
#include "protocol/LoginRefusal.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<LoginRefusal> LoginRefusal::ToData(const ParameterTable& table) {
  return MessageRecord::Decode<LoginRefusal>(table);
}

ParameterTable LoginRefusal::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj

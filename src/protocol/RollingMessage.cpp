/*
 * Both directions between a rolling line and its parameter table go through MessageRecord's
 * templates.
 */
#include "protocol/RollingMessage.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<RollingMessage> RollingMessage::ToData(const ParameterTable& table) {
  return MessageRecord::Decode<RollingMessage>(table);
}

ParameterTable RollingMessage::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj

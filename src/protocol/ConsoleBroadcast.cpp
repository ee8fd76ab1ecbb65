/*
 * Converts the console's rolling message to and from its parameter table by handing both
 * directions to MessageRecord.
 */
#include "protocol/ConsoleBroadcast.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<ConsoleBroadcast> ConsoleBroadcast::ToData(const ParameterTable& table) {
  return MessageRecord::Decode<ConsoleBroadcast>(table);
}

ParameterTable ConsoleBroadcast::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj

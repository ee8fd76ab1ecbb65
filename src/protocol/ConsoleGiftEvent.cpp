/*
 * Converts the gift event switch to and from its parameter table by handing both directions to
 * MessageRecord.
 */
#include "protocol/ConsoleGiftEvent.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<ConsoleGiftEvent> ConsoleGiftEvent::ToData(const ParameterTable& table) {
  return MessageRecord::Decode<ConsoleGiftEvent>(table);
}

ParameterTable ConsoleGiftEvent::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj

/*
 * Converts the gift event's interval to and from its parameter table by handing both directions to
 * MessageRecord.
 */
#include "protocol/ConsoleGiftInterval.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<ConsoleGiftInterval> ConsoleGiftInterval::ToData(const ParameterTable& table) {
  return MessageRecord::Decode<ConsoleGiftInterval>(table);
}

ParameterTable ConsoleGiftInterval::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj

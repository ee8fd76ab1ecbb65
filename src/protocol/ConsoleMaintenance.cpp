/*
 * Converts the console's maintenance announcement to and from its parameter table by handing both
 * directions to MessageRecord.
 */
#include "protocol/ConsoleMaintenance.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<ConsoleMaintenance> ConsoleMaintenance::ToData(const ParameterTable& table) {
  return MessageRecord::Decode<ConsoleMaintenance>(table);
}

ParameterTable ConsoleMaintenance::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj

/*
 * Converts the bet table release to and from its parameter table by handing both directions to
 * MessageRecord.
 */
#include "protocol/BetTableAccess.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<BetTableAccess> BetTableAccess::ToData(const ParameterTable& table) {
  return MessageRecord::Decode<BetTableAccess>(table);
}

ParameterTable BetTableAccess::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj

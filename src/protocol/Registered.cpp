/*
 * Turns the issued password's record into a parameter table and back through MessageRecord's
 * templates.
 */
#include "protocol/Registered.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<Registered> Registered::ToData(const ParameterTable& table) {
  return MessageRecord::Decode<Registered>(table);
}

ParameterTable Registered::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj

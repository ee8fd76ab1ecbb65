/*
 * Carries the console's report to and from a parameter table through MessageRecord's templates.
 */
#include "protocol/StatusReport.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<StatusReport> StatusReport::ToData(const ParameterTable& table) {
  return MessageRecord::Decode<StatusReport>(table);
}

ParameterTable StatusReport::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj

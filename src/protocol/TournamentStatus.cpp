/*
 * Turns the panel state into a parameter table and back through MessageRecord, with no checks
 * added here.
 */
#include "protocol/TournamentStatus.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<TournamentStatus> TournamentStatus::ToData(const ParameterTable& table) {
  return MessageRecord::Decode<TournamentStatus>(table);
}

ParameterTable TournamentStatus::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj

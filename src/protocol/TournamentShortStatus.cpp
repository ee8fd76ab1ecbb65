/*
 * Delegates the join answer's decoding and encoding to MessageRecord, so a decode's empty optional
 * reaches the caller unchanged.
 */
#include "protocol/TournamentShortStatus.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<TournamentShortStatus> TournamentShortStatus::ToData(const ParameterTable& table) {
  return MessageRecord::Decode<TournamentShortStatus>(table);
}

ParameterTable TournamentShortStatus::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj

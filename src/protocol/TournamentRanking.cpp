/*
 * Converts the ranking between parameter table and struct by delegating both directions to the
 * shared MessageRecord templates.
 */
#include "protocol/TournamentRanking.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<TournamentRanking> TournamentRanking::ToData(const ParameterTable& table) {
  return MessageRecord::Decode<TournamentRanking>(table);
}

ParameterTable TournamentRanking::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj

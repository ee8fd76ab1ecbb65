/*
 * Converts the games-service login to and from its parameter table by handing both directions to
 * MessageRecord.
 */
#include "protocol/GamesServiceLogin.h"

#include "protocol/MessageRecord.h"

namespace mj {

std::optional<GamesServiceLogin> GamesServiceLogin::ToData(const ParameterTable& table) {
  return MessageRecord::Decode<GamesServiceLogin>(table);
}

ParameterTable GamesServiceLogin::ToDictionary() const { return MessageRecord::Encode(*this); }

}  // namespace mj

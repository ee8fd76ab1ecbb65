#pragma once

#include <cstdint>

#include "protocol/EndMJ13Data.h"
#include "server/rules/HandScore.h"
#include "wire/ParameterTable.h"

namespace mj::server {

// The scored part of the end record.
class EndRecord {
 public:
  // Writes the pattern and limit lists, their han and counts into the record, and the
  // winner's TiCount (total), TreasureTi (treasure han), HUType and HU2Type (bit n set for
  // pattern or limit n) into end.Data[winner].
  static void FillScore(const HandScore& score, EndMJ13Data& end, std::uint8_t winner);

  // Puts what the settlement moved (the loser paid it, the winner received it) into a table
  // event, as key 12 of its end record, when the event is one (code 7); false and unchanged
  // otherwise. The end record is held back until the hand is settled, so this is done to the
  // held events before they go out.
  static bool SetPaid(ParameterTable& event, std::int64_t paid);
};

}  // namespace mj::server

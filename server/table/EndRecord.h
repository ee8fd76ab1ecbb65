#pragma once

#include <cstdint>

#include "protocol/EndMJ13Data.h"
#include "server/rules/HandScore.h"

namespace mj::server {

// The scored part of the end record.
class EndRecord {
 public:
  // Writes the pattern and limit lists, their han and counts into the record, and the
  // winner's TiCount (total), TreasureTi (treasure han), HUType and HU2Type (bit n set for
  // pattern or limit n) into end.Data[winner].
  static void FillScore(const HandScore& score, EndMJ13Data& end, std::uint8_t winner);
};

}  // namespace mj::server

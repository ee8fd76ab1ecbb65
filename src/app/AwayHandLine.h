#pragma once

#include <string>

#include "protocol/AwayHandResult.h"

namespace mj {

// The line that tells a player how a hand it was not at the table for ended: from the away keys
// of the login reply, or of the wallet update that reaches a player who left the table before
// the end. Empty for a result it does not know.
class AwayHandLine {
 public:
  enum class Since : std::uint8_t { kOffline, kLeftTable };
  static std::string Of(const AwayHandResult& hand, Since since);
};

}  // namespace mj

#pragma once

#include <string>

#include "wire/ParameterTable.h"

namespace mj {

// The line that tells a player how a hand it was not at the table for ended: from the away keys
// (11-13) of the login reply, or of the wallet update that reaches a player who left the table
// before the end. Empty when the keys are absent or malformed.
class AwayHandLine {
 public:
  enum class Since : std::uint8_t { kOffline, kLeftTable };
  static std::string Of(const ParameterTable& table, Since since);
};

}  // namespace mj

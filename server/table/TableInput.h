#pragma once

#include <cstdint>

#include "wire/ParameterTable.h"

namespace mj::server {

// One input to a table: a seat's operation 5 (its whole parameter table, the envelope of the
// table message) or the passing of time. Time is passed in; the table has no clock.
struct TableInput {
  enum class Kind : std::uint8_t { kOperation = 1, kTick = 2 };
  Kind kind = Kind::kTick;
  int seat = 0;
  std::int64_t nowMs = 0;
  ParameterTable params;
};

}  // namespace mj::server

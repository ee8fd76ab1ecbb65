#pragma once

#include <cstdint>
#include <optional>

#include "ServerMetrics.h"
#include "SessionRegistry.h"
#include "core/SessionId.h"
#include "server/session/StorePurpose.h"
#include "wire/ParameterTable.h"

namespace mj::server {

// One operation as its handler gets it, after the operation table's checks: the session, which
// is there, in a place the row allows, sealed if the row says so.
struct Call {
  SessionId session;
  SessionRegistry::Player& player;
  const ParameterTable& params;
  std::uint8_t code;
  std::uint8_t sub;
  StorePurpose purpose;  // the row's: what the operation's store work books
  // The operation's timing, until store work takes it over to observe it at its answer.
  std::optional<ServerMetrics::Timing> timing;
};

}  // namespace mj::server

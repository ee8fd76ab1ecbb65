#pragma once

#include <optional>

#include "ServerMetrics.h"
#include "SessionRegistry.h"
#include "core/SessionId.h"

namespace mj::server {

// The way to the bet table and off its queue (the bet-table family), for those who send a
// player there (the lobby, a hand's end) or take one away (sign-in).
class BetTableAccess {
 public:
  virtual ~BetTableAccess() = default;
  // Reads the wallet and sends the bet-table access event (4/1); the player is then at the
  // bet table. timing: the operation that waits for it, if any.
  virtual void SendAccess(SessionId session, SessionRegistry::Player& player,
                          std::optional<ServerMetrics::Timing> timing) = 0;
  // The session waits for a seat no more.
  virtual void LeaveQueue(SessionId session) = 0;
};

}  // namespace mj::server

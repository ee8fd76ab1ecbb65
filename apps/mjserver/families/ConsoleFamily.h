#pragma once

#include <cstdint>
#include <string>

#include "Operations.h"
#include "ServerContext.h"
#include "server/operator/ConsoleCommand.h"
#include "server/tournament/Tournament.h"

namespace mj::server {

// The operator console (7), for operator sessions only: the rolling message to everyone (7/1),
// disconnecting every player (7/2), the status report (7/3), maintenance in N minutes (7/4)
// with its countdown, the gift event and interval (7/5, 7/6) and the interstitial mode (7/7).
class ConsoleFamily {
 public:
  ConsoleFamily(ServerContext& ctx, const Tournament& tournament);

  void Register(Operations& operations);
  // At the end of the maintenance countdown every player is disconnected, once.
  void Tick(std::int64_t nowMs);
  // What the console set: read by sign-in (maintenance, the interstitial mode) and the bet table
  // (maintenance, the gift event).
  const ConsoleState& state() const { return state_; }

 private:
  void OnConsole(Call& call);
  void SendStatusReport(Call& call);
  void Broadcast(const std::string& text);
  // Every session but the operators'; their count.
  std::size_t DropPlayers();

  ServerContext& ctx_;
  const Tournament& tournament_;
  ConsoleState state_;
  bool maintenanceDone_ = false;
};

}  // namespace mj::server

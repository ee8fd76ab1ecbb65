#pragma once

#include <cstdint>

#include "ServerContext.h"
#include "server/web/ServerChooser.h"

namespace mj::server {

// The heartbeat: every heartbeat_s the session rows say "live here" to the other servers, this
// server's row of live servers is announced (its address and players), and the live servers
// are read back for the web host to choose from.
class HeartbeatFamily {
 public:
  explicit HeartbeatFamily(ServerContext& ctx) : ctx_(ctx) {}

  // The game port, once bound: the row's address when public_port is not set.
  void SetPort(std::uint16_t port) { port_ = port; }
  void Tick(std::int64_t nowMs);
  // The live servers as last read back; thread-safe, for the web host.
  ServerChooser& servers() { return servers_; }

 private:
  ServerContext& ctx_;
  std::uint16_t port_ = 0;
  std::int64_t lastBeatMs_ = 0;
  ServerChooser servers_;
};

}  // namespace mj::server

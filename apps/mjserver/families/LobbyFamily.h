#pragma once

#include <cstdint>
#include <functional>

#include "BetTableAccess.h"
#include "Operations.h"
#include "SeatHolder.h"
#include "ServerContext.h"
#include "server/lobby/LobbyRules.h"

namespace mj::server {

// The lobby (3): the red-gem award and its lottery (3/2), the lobby's video reward (3/3), and
// leaving a table for the bet table (3/5).
class LobbyFamily {
 public:
  // A draw of the lottery, uniform in [0, bound).
  using Roll = std::function<std::uint32_t(std::uint32_t bound)>;

  LobbyFamily(ServerContext& ctx, SeatHolder& seats, BetTableAccess& betTable,
              Roll roll = &LobbyRules::Roll);

  void Register(Operations& operations);

 private:
  void OnRedGemAward(Call& call);
  void OnVideoReward(Call& call);
  void OnLeaveTable(Call& call);

  ServerContext& ctx_;
  SeatHolder& seats_;
  BetTableAccess& betTable_;
  LobbyRules lobby_;
  Roll roll_;
};

}  // namespace mj::server

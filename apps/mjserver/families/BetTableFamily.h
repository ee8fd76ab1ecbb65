#pragma once

#include <cstdint>
#include <optional>

#include "BetTableAccess.h"
#include "Operations.h"
#include "SeatHolder.h"
#include "ServerContext.h"
#include "server/bettable/Matchmaker.h"
#include "server/bettable/StakeRules.h"
#include "server/lobby/LobbyRules.h"
#include "server/operator/ConsoleCommand.h"

namespace mj::server {

// The bet table (4): access (4/1), the seat request with matchmaking (4/2), leaving (4/3), the
// bet table's video reward (4/6), and a bot in the other seat once the wait has run out.
class BetTableFamily : public BetTableAccess {
 public:
  BetTableFamily(ServerContext& ctx, const ConsoleState& console, SeatHolder& seats);

  void Register(Operations& operations);
  // Seats those whose wait ran out with a bot.
  void Tick(std::int64_t nowMs);

  // BetTableAccess
  void SendAccess(SessionId session, SessionRegistry::Player& player,
                  std::optional<ServerMetrics::Timing> timing) override;
  void LeaveQueue(SessionId session) override { matchmaker_.Remove(session); }

 private:
  using Player = SessionRegistry::Player;

  void OnRequestSeat(Call& call);
  void OnVideoReward(Call& call);
  // The seat request's wallet came back: queued, or seated with the one that waited.
  void Queue(SessionId session, Player& player, std::int32_t stake);
  TableEngine::Config TableConfig(const Player& p, std::int32_t stake, bool bigSlam) const;

  ServerContext& ctx_;
  const ConsoleState& console_;
  SeatHolder& seats_;
  StakeRules stakes_;
  LobbyRules lobby_;  // the video reward
  Matchmaker matchmaker_;
};

}  // namespace mj::server

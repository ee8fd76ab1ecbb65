#pragma once

#include "Operations.h"
#include "ServerContext.h"
#include "server/tournament/Tournament.h"

namespace mj::server {

// The tournament (6): its status (6/1), joining (6/2), confirming an ended period with its award
// and the prize-claim data (6/3), and the ranking (6/4).
class TournamentFamily {
 public:
  explicit TournamentFamily(ServerContext& ctx);

  void Register(Operations& operations);
  // The periods and their awards, for the hands (winnings) and the console (the top winner).
  const Tournament& rules() const { return tournament_; }

 private:
  void OnRequest(Call& call);

  ServerContext& ctx_;
  Tournament tournament_;
};

}  // namespace mj::server

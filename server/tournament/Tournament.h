#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/TournamentRanking.h"
#include "protocol/TournamentShortStatus.h"
#include "protocol/TournamentStatus.h"
#include "server/store/Store.h"

namespace mj::server {

// Numbered periods, each a preparation time followed by a running time, one after the other
// from a fixed start. A player joins a running period; the ranking counts the silver coins won
// at tables during it; when it has ended, the top ranks may claim red gems once.
//
// Stateless apart from the store, so its calls (which read and write the store) may run on
// the worker pool.
class Tournament {
 public:
  struct Settings {
    std::int64_t startSeconds = 0;  // Unix time at which period 1's preparation begins
    std::int64_t prepSeconds = 600;
    std::int64_t runSeconds = 3000;
    std::vector<std::int64_t> awards{1000, 500, 300};  // red gems for rank 1, 2, ...
    std::size_t rankingRows = 10;
    bool enabled = true;
  };
  struct Phase {
    std::int64_t period = 0;  // 0 before the first
    bool running = false;
    std::int64_t secondsLeft = 0;  // until the phase ends
  };
  // The stages of the client's panel.
  static constexpr std::uint8_t kOff = 0, kPreparing = 1, kOpen = 2, kJoined = 3, kIn = 4,
                                kEnded = 5, kClosed = 7;

  explicit Tournament(Settings settings) : settings_(std::move(settings)) {}

  Phase PhaseAt(std::int64_t nowSeconds) const;
  std::int64_t AwardFor(std::size_t rank) const;  // rank from 1; 0 beyond the awarded ranks

  // Event 6/1 for the account.
  Result<TournamentStatus> StatusRecord(Store& store, AccountId id, std::int64_t nowSeconds) const;
  // Event 6/2: joined (3), or closed (7) outside a running period.
  Result<TournamentShortStatus> JoinRecord(Store& store, AccountId id, const std::string& nickname,
                                           std::int64_t nowSeconds) const;
  // Confirms the last ended period and pays its award once; then the status (event 6/1).
  Result<TournamentStatus> EndAndClaimRecord(Store& store, AccountId id,
                                             std::int64_t nowSeconds) const;
  // Event 6/4: rows of four strings (rank, nickname, coins won, award).
  Result<TournamentRanking> RankingRecord(Store& store, std::int64_t nowSeconds) const;

  // Coins won at a table count for the running period the player joined.
  Result<void> RecordWin(Store& store, AccountId id, std::int64_t coins,
                         std::int64_t nowSeconds) const;

 private:
  // The period whose ended entry the account has not confirmed, or 0.
  Result<std::int64_t> UnclaimedEnded(Store& store, AccountId id, const Phase& phase) const;

  Settings settings_;
};

}  // namespace mj::server

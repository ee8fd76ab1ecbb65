/*
 * Works out tournament periods from the clock and the settings alone, and reads or changes
 * rankings through the store passed to each call. The record methods begin with PhaseAt, whose
 * result picks the period to ask the store for. A finished period the account has not confirmed
 * comes before the current one in the status, and EndAndClaimRecord settles it before building
 * that same status. A store error is handed back to the caller at once.
 */
#include "server/tournament/Tournament.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace mj::server {
namespace {

// Clamps first because a plain cast would lose the high bits: 3,000,000,000 becomes 2,147,483,647
// here, not a negative number.
std::int32_t Int32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

TournamentStatus StatusOf(std::uint8_t stage, std::int64_t seconds, std::int64_t coins,
                          std::int64_t ranking, std::int64_t award, std::int64_t count,
                          std::int64_t period) {
  return {.stage = stage,
          .seconds = Int32(seconds),
          .coinsWon = Int32(coins),
          .ranking = Int32(ranking),
          .award = Int32(award),
          .rankCount = Int32(count),
          .period = Int32(period)};
}

// The 1-based place of the account in the rows, or 0.
std::size_t PlaceOf(const std::vector<RankingRow>& rows, AccountId id) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].account == id) return i + 1;
  }
  return 0;
}

}  // namespace

// With 600 seconds of preparation and 3000 of running, second 4000 after the start gives index 1
// and 400 into the cycle: period 2, preparing, 200 left. At 600 into the cycle it turns to running
// with 3000 left.
Tournament::Phase Tournament::PhaseAt(std::int64_t nowSeconds) const {
  const std::int64_t cycle = settings_.prepSeconds + settings_.runSeconds;
  // The default Phase has period 0 and is not running. Testing the cycle here also keeps zero out
  // of the divisions below.
  if (!settings_.enabled || cycle <= 0 || nowSeconds < settings_.startSeconds) return {};
  const std::int64_t since = nowSeconds - settings_.startSeconds;
  const std::int64_t index = since / cycle;
  const std::int64_t into = since % cycle;
  Phase phase;
  phase.period = index + 1;
  phase.running = into >= settings_.prepSeconds;
  phase.secondsLeft = (phase.running ? cycle : settings_.prepSeconds) - into;
  return phase;
}

std::int64_t Tournament::AwardFor(std::size_t rank) const {
  // Rank 0, an account without a place, must fail before the subtraction, which would wrap round
  // in an unsigned type.
  return rank >= 1 && rank <= settings_.awards.size() ? settings_.awards[rank - 1] : 0;
}

Result<std::int64_t> Tournament::UnclaimedEnded(Store& store, AccountId id,
                                                const Phase& phase) const {
  // Looks back one period and no further, so an award left unclaimed drops out of reach once the
  // following period has ended as well.
  const std::int64_t ended = phase.period - 1;
  if (ended < 1) return std::int64_t{0};
  auto rows = store.Ranking(ended);
  if (!rows) return rows.error();
  const std::size_t place = PlaceOf(*rows, id);
  if (place == 0 || (*rows)[place - 1].claimed) return std::int64_t{0};
  return ended;
}

Result<TournamentStatus> Tournament::StatusRecord(Store& store, AccountId id,
                                                  std::int64_t nowSeconds) const {
  const Phase phase = PhaseAt(nowSeconds);
  if (phase.period == 0) return StatusOf(kOff, 0, 0, 0, 0, 0, 0);
  auto ended = UnclaimedEnded(store, id, phase);
  if (!ended) return ended.error();
  // An unconfirmed result is shown in place of the current period, even to an account that has
  // already joined it.
  if (*ended != 0) {
    auto rows = store.Ranking(*ended);
    if (!rows) return rows.error();
    const std::size_t place = PlaceOf(*rows, id);
    return StatusOf(kEnded, 0, (*rows)[place - 1].coinsWon, static_cast<std::int64_t>(place),
                    AwardFor(place), static_cast<std::int64_t>(rows->size()), *ended);
  }
  if (!phase.running) return StatusOf(kPreparing, phase.secondsLeft, 0, 0, 0, 0, phase.period);
  auto rows = store.Ranking(phase.period);
  if (!rows) return rows.error();
  const std::size_t place = PlaceOf(*rows, id);
  if (place == 0) return StatusOf(kOpen, phase.secondsLeft, 0, 0, 0, 0, phase.period);
  return StatusOf(kIn, phase.secondsLeft, (*rows)[place - 1].coinsWon,
                  static_cast<std::int64_t>(place), 0, static_cast<std::int64_t>(rows->size()),
                  phase.period);
}

Result<TournamentShortStatus> Tournament::JoinRecord(Store& store, AccountId id,
                                                     const std::string& nickname,
                                                     std::int64_t nowSeconds) const {
  const Phase phase = PhaseAt(nowSeconds);
  // Stays closed when the tournament is off, not yet begun or preparing.
  std::uint8_t stage = kClosed;
  if (phase.period != 0 && phase.running) {
    auto joined = store.JoinPeriod(phase.period, id, nickname);
    if (!joined) return joined.error();
    stage = kJoined;  // joining twice still answers joined
  }
  return TournamentShortStatus{.stage = stage};
}

Result<TournamentStatus> Tournament::EndAndClaimRecord(Store& store, AccountId id,
                                                       std::int64_t nowSeconds) const {
  const Phase phase = PhaseAt(nowSeconds);
  auto ended = UnclaimedEnded(store, id, phase);
  if (!ended) return ended.error();
  if (*ended != 0) {
    auto rows = store.Ranking(*ended);
    if (!rows) return rows.error();
    // A rank past the awards gives 0, and the claim still goes to the store with that amount.
    const std::int64_t award = AwardFor(PlaceOf(*rows, id));
    if (auto claimed = store.ClaimPeriodAward(*ended, id, award); !claimed) {
      return claimed.error();
    }
  }
  return StatusRecord(store, id, nowSeconds);
}

Result<TournamentRanking> Tournament::RankingRecord(Store& store, std::int64_t nowSeconds) const {
  const Phase phase = PhaseAt(nowSeconds);
  // While the next one prepares, the ranking of the one that ended.
  const std::int64_t period = phase.running ? phase.period : phase.period - 1;
  // The period is -1 when there is no tournament and 0 while period 1 prepares. Both give no cells
  // and are sent as 0.
  std::vector<std::string> cells;
  if (period >= 1) {
    auto rows = store.Ranking(period);
    if (!rows) return rows.error();
    const std::size_t shown = std::min(rows->size(), settings_.rankingRows);
    cells.reserve(shown * 4);
    for (std::size_t i = 0; i < shown; ++i) {
      cells.push_back(std::to_string(i + 1));
      cells.push_back((*rows)[i].nickname);
      cells.push_back(std::to_string((*rows)[i].coinsWon));
      cells.push_back(std::to_string(AwardFor(i + 1)));
    }
  }
  return TournamentRanking{.cells = std::move(cells),
                           .period = Int32(std::max<std::int64_t>(period, 0))};
}

Result<void> Tournament::RecordWin(Store& store, AccountId id, std::int64_t coins,
                                   std::int64_t nowSeconds) const {
  const Phase phase = PhaseAt(nowSeconds);
  // Winnings go to the period running at nowSeconds; losses and coins won during preparation are
  // dropped.
  if (!phase.running || coins <= 0) return {};
  return store.AddPeriodWinnings(phase.period, id, coins);
}

}  // namespace mj::server

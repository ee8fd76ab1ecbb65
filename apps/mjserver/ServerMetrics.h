#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "server/metrics/MetricsRegistry.h"
#include "server/session/StorePurpose.h"
#include "server/table/TableRefusal.h"

namespace mj::server {

// mjserver's metrics (docs/metrics.md), for the web host's /metrics. The game thread and the
// worker pool record them: each record is an array index and a relaxed atomic add. Every label
// value comes from a fixed list here, so a peer's input never makes a series.
class ServerMetrics {
 public:
  using Clock = std::chrono::steady_clock;

  // Why an operation was refused.
  enum class Refusal : std::uint8_t {
    kBadRequest,        // a key missing, mistyped or malformed
    kUnknownOperation,  // no such code or sub-code
    kWrongPlace,        // not allowed where the session is
    kBusy,              // a registration or login while one is being worked on
    kNotSealed,         // sent without SendE
    kRateLimited,       // too many attempts
    kRegistration,      // a registration the accounts refused (name taken, ...)
    kLogin,             // a login the accounts refused (no account, password, token, ...)
    kStoreFailed,
    kCoolingDown,  // a video reward before its cool-down ended
    kStake,        // a seat request the wallet does not allow
    kHandRunning,  // a seat request while the last hand runs
    kNotOperator,  // a console operation from a player
    // The table's refusals (TableRefusal).
    kTableMalformed,
    kTableUnknownMove,
    kTableHandOver,
    kTableWrongPhase,
    kTableNotYourTurn,
    kTableAnsweredAlready,
    kTableNotOffered,
    kTableCardNotHeld,
    kTableReadyDrawsOnly,
    kTableDondenLimit,
    kTableOther,
    kCount
  };
  // The refusal of a table move, from the table's reason.
  static Refusal TableRefusalOf(TableRefusal why);
  // The refusal of a login refused with that LoginReason.
  static Refusal RefusalOfLogin(std::uint8_t reason);

  // What a piece of store work on the pool was for.
  using Purpose = StorePurpose;

  enum class Hand : std::uint8_t { kWon, kDrawn, kVoid, kCount };

  // Sessions by place, in SessionRegistry::Place's order.
  static constexpr std::size_t kPlaces = 5;

  ServerMetrics();

  // An operation from its arrival on the game thread to its answer: observed when its dispatch
  // returns, or, when store work took it over, when that work's completion has run.
  struct Timing {
    std::size_t family;
    Clock::time_point start;
  };
  static Timing Arrived(std::uint8_t code) {
    return {code >= 1 && code <= 7 ? std::size_t{code} : 0, Clock::now()};
  }
  void Answered(const Timing& timing);

  void StoreTime(Purpose purpose, Clock::duration took) {
    store_[static_cast<std::size_t>(purpose)]->Observe(took);
  }
  // Runs the store call and records how long it took (on the pool).
  template <class F>
  auto TimeStore(Purpose purpose, F&& call) {
    const auto start = Clock::now();
    auto out = call();
    StoreTime(purpose, Clock::now() - start);
    return out;
  }

  void Refused(Refusal why) { refusals_[static_cast<std::size_t>(why)]->Add(); }
  // A login answered: refused with a LoginReason, logged in (or in place of an older session),
  // or already live.
  void LoginRefused(std::uint8_t reason);
  void LoggedIn(bool replaced);
  void AlreadyLoggedIn();
  void HandFinished(Hand outcome) { hands_[static_cast<std::size_t>(outcome)]->Add(); }
  // The levels, from the game thread.
  void Publish(const std::array<std::int64_t, kPlaces>& sessionsByPlace, std::size_t tables);

  // The text for a scrape, from any thread.
  std::string Render() const { return registry_.Render(); }

 private:
  MetricsRegistry registry_;
  std::array<Gauge*, kPlaces> places_{};
  Gauge* tables_ = nullptr;
  std::array<Counter*, static_cast<std::size_t>(Hand::kCount)> hands_{};
  std::array<Histogram*, 8> operations_{};  // family 1-7; 0 for any other code
  std::array<Histogram*, static_cast<std::size_t>(Purpose::kCount)> store_{};
  std::array<Counter*, static_cast<std::size_t>(Refusal::kCount)> refusals_{};
  // 0: a reason not listed; 1-14: LoginReason; 15-17: ok, replaced, already logged in.
  std::array<Counter*, 18> logins_{};
};

}  // namespace mj::server

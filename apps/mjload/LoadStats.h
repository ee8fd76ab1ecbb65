#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace mj::load {

// What a load run counts, shared by its threads: gauges and counters as atomics, the
// operation round trips and the errors by kind under a lock (a few hundred entries a second).
class LoadStats {
 public:
  // The kinds that fail a run; every other kind is reported only.
  static constexpr const char* kLost = "lost answer";
  static constexpr const char* kDuplicate = "duplicated answer";
  static constexpr const char* kProtocol = "protocol error";
  static constexpr const char* kWallet = "wallet mismatch";
  static constexpr const char* kConnection = "connection error";
  static bool Fails(const std::string& kind);

  std::atomic<int> signedIn{0};
  std::atomic<int> seated{0};
  std::atomic<std::int64_t> hands{0};
  std::atomic<std::int64_t> reconnects{0};
  std::atomic<std::int64_t> rejoins{0};
  std::atomic<std::int64_t> logins{0};
  std::atomic<std::int64_t> operations{0};

  // The moment (microseconds into the run) a client signed in for the first time; the last
  // of them over the clients gives the logins per second of a run that starts them together.
  void FirstLogin(std::int64_t micros);
  std::int64_t LastFirstLoginMicros() const { return lastFirstLogin_.load(); }

  // A round trip: of a registration or login (signIn), or of a bet-table or table operation.
  // atMs: when it ended, milliseconds into the run.
  void Latency(std::uint32_t micros, bool signIn = false, std::uint32_t atMs = 0);
  void Count(const std::string& kind);

  struct Percentiles {
    std::size_t count = 0;
    double medianMs = 0;
    double p99Ms = 0;
    double worstMs = 0;
  };
  // The operations' round trips since the last call (the progress line's second).
  Percentiles TakeWindow();
  Percentiles All(bool signIn = false) const;
  // The operations' round trips that ended at or after fromMs into the run.
  Percentiles Since(std::uint32_t fromMs) const;
  std::map<std::string, std::int64_t> Errors() const;
  std::int64_t ErrorCount() const;
  // Whether any failing kind was counted.
  bool Failed() const;

  static Percentiles Of(std::vector<std::uint32_t> micros);

 private:
  std::atomic<std::int64_t> lastFirstLogin_{0};
  mutable std::mutex mutex_;
  std::vector<std::uint32_t> window_;
  std::vector<std::uint32_t> all_;
  std::vector<std::uint32_t> allAt_;  // beside all_: when each ended
  std::vector<std::uint32_t> signIns_;
  std::map<std::string, std::int64_t> errors_;
};

}  // namespace mj::load

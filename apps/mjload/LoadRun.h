#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "LoadClient.h"
#include "LoadOptions.h"
#include "LoadStats.h"

namespace mj::load {

struct LoadReport {
  int clients = 0;
  std::int64_t logins = 0;
  double loginsPerSecond = 0;  // the clients over the time until the last first sign-in
  std::int64_t hands = 0;
  std::int64_t operations = 0;
  std::int64_t reconnects = 0;
  std::int64_t rejoins = 0;
  LoadStats::Percentiles latency;        // bet-table and table operations
  LoadStats::Percentiles steadyLatency;  // the same from 5 s after the last first sign-in
  LoadStats::Percentiles signInLatency;  // registrations and logins
  std::map<std::string, std::int64_t> errors;
  bool failed = false;  // a lost or duplicated answer, a protocol error or a wallet mismatch

  void Print(std::ostream& out) const;
};

// A whole load run: the clients spread over the threads, a progress line a second, the
// report at the end. The accounts come from and go back to the state file.
class LoadRun {
 public:
  explicit LoadRun(LoadOptions options) : options_(std::move(options)) {}

  // Test seam: see ClientEnv::tap.
  void SetTap(std::function<int(int, std::uint8_t, ParameterTable&)> tap) { tap_ = std::move(tap); }

  // Runs until --seconds have passed or interrupt is set. progress: the live line and the
  // clients' own lines (null: none).
  Result<LoadReport> Run(std::ostream* progress, const std::atomic<bool>* interrupt = nullptr);

 private:
  Result<ServerTarget> PickServer(int client, int attempt) const;

  LoadOptions options_;
  std::function<int(int, std::uint8_t, ParameterTable&)> tap_;
};

}  // namespace mj::load

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"
#include "protocol/SeedRandom.h"
#include "server/table/TableEngine.h"
#include "server/table/TableInput.h"
#include "server/table/TableStep.h"

namespace mj::server {

// A hand's log: its seed, configuration and start time, then every input in order. Replaying
// it through a fresh TableEngine gives the same hand, message for message.
//
// Text form, one item a line:
//   mjhand 1
//   seed <64 hex digits>
//   config <stake> <bigSlam 0|1> <bigStake> <eight multipliers> <magicPercent>
//   start <ms>
//   op <seat> <ms> <hex of the operation's parameter table in the wire format>
//   tick <ms>
class HandLog {
 public:
  HandLog(const SeedRandom::Seed& seed, TableEngine::Config config, std::int64_t startMs)
      : seed_(seed), config_(config), startMs_(startMs) {}

  void Record(const TableInput& input) { inputs_.push_back(input); }

  const SeedRandom::Seed& seed() const { return seed_; }
  const TableEngine::Config& config() const { return config_; }
  std::int64_t startMs() const { return startMs_; }
  const std::vector<TableInput>& inputs() const { return inputs_; }

  std::string Text() const;
  static Result<HandLog> Parse(std::string_view text);

  TableEngine NewEngine() const { return TableEngine(seed_, config_, startMs_); }

 private:
  SeedRandom::Seed seed_;
  TableEngine::Config config_;
  std::int64_t startMs_;
  std::vector<TableInput> inputs_;
};

}  // namespace mj::server

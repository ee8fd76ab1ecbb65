#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "server/table/HandLog.h"
#include "server/table/SeatBot.h"
#include "server/table/TableEngine.h"

namespace mj::server {

// The hands in play on the game thread: each table's engine and log, the sessions in its
// seats, and a bot in a seat that has no person. A person who leaves or drops keeps the seat
// silent: the table plays its choices when their time runs out. Time is passed in.
class TableHost {
 public:
  using Session = std::uint64_t;  // 0 = no person: a bot takes the seat
  struct Settlement {
    std::array<Session, 2> seats{};
    TableEngine::Config config;
    TableEngine::Outcome outcome;
    std::string log;  // the hand's log text
  };
  struct Sinks {
    std::function<void(Session, const ParameterTable& event)> send;
    std::function<void(Session, std::uint8_t code, const std::string& why)> refuse;
    std::function<void(const Settlement&)> ended;
  };

  TableHost(Sinks sinks, SeatBot::Factory bots,
            std::function<SeedRandom::Seed()> seeds = SeedRandom::Fresh)
      : sinks_(std::move(sinks)), makeBot_(std::move(bots)), seeds_(std::move(seeds)) {}

  void Open(Session first, Session second, const TableEngine::Config& config, std::int64_t nowMs);
  bool Seated(Session session) const { return seatOf_.count(session) != 0; }
  // An operation 5 of a seated session.
  void Operation(Session session, const ParameterTable& params, std::int64_t nowMs);
  void Leave(Session session);
  void Tick(std::int64_t nowMs);
  std::size_t Tables() const { return tables_.size(); }

 private:
  struct Table {
    Table(const SeedRandom::Seed& seed, const TableEngine::Config& config, std::int64_t now)
        : log(seed, config, now), engine(log.NewEngine()) {}
    HandLog log;
    TableEngine engine;
    std::array<Session, 2> seats{};
    std::array<bool, 2> bot{};
    std::array<std::unique_ptr<SeatBot>, 2> bots;
  };
  struct Pending {
    int seat;
    ParameterTable params;
  };

  void Feed(std::uint64_t id, Table& t, TableInput input);
  void Close(std::uint64_t id);

  Sinks sinks_;
  SeatBot::Factory makeBot_;
  std::function<SeedRandom::Seed()> seeds_;
  std::uint64_t nextId_ = 1;
  std::map<std::uint64_t, std::unique_ptr<Table>> tables_;
  std::map<Session, std::pair<std::uint64_t, int>> seatOf_;
};

}  // namespace mj::server

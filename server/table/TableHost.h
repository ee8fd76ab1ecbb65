#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/table/HandLog.h"
#include "server/table/SeatBot.h"
#include "server/table/TableEngine.h"
#include "server/table/TableRefusal.h"

namespace mj::server {

// The hands in play on the game thread: each table's engine and log, who holds its seats,
// and a bot in a seat that has no person. A seat is its holder's until the hand ends: a person
// who leaves or drops keeps the seat, silent, and the table plays its choices when their time
// runs out. The messages of the step that ends a hand are held back and handed over with the
// settlement, so that they go out only once it is committed. Time is passed in.
class TableHost {
 public:
  // Who holds a seat (the server passes account ids); 0 = no person: a bot takes the seat.
  using Session = std::uint64_t;
  struct Message {
    Session to;
    ParameterTable event;
  };
  struct Settlement {
    std::array<Session, 2> seats{};
    TableEngine::Config config;
    TableEngine::Outcome outcome;
    std::string log;            // the hand's log text
    std::vector<Message> held;  // the last step's messages to the holders still there
  };
  struct Sinks {
    std::function<void(Session, const ParameterTable& event)> send;
    std::function<void(Session, std::uint8_t code, TableRefusal why)> refuse;
    std::function<void(const Settlement&)> ended;
    // A holder back at its hand was sent the snapshot, taken after this many logged inputs.
    std::function<void(Session, std::size_t inputs)> rejoined = nullptr;
  };

  TableHost(Sinks sinks, SeatBot::Factory bots,
            std::function<SeedRandom::Seed()> seeds = SeedRandom::Fresh)
      : sinks_(std::move(sinks)), makeBot_(std::move(bots)), seeds_(std::move(seeds)) {}

  void Open(Session first, Session second, const TableEngine::Config& config, std::int64_t nowMs);
  // Holds a seat in a hand still running, whether there or not.
  bool Seated(Session session) const { return seatOf_.count(session) != 0; }
  // Holds a seat and still gets its messages.
  bool Present(Session session) const;
  // An operation 5 of a holder that is there.
  void Operation(Session session, const ParameterTable& params, std::int64_t nowMs);
  // The holder goes (left the table or dropped): the seat stays its own, silent, until the end.
  void Leave(Session session);
  // The holder is back (signed in again): its seat's hand, or null when it holds none. It gets
  // nothing until its table scene says it is ready; then the snapshot, then the usual records.
  const TableEngine::Config* Rejoin(Session session);
  void Tick(std::int64_t nowMs);
  std::size_t Tables() const { return tables_.size(); }
  // The people holding seats in running hands.
  std::vector<Session> Holders() const {
    std::vector<Session> out;
    for (const auto& [session, seat] : seatOf_) out.push_back(session);
    return out;
  }

 private:
  struct Table {
    Table(const SeedRandom::Seed& seed, const TableEngine::Config& config, std::int64_t now)
        : log(seed, config, now), engine(log.NewEngine()) {}
    HandLog log;
    TableEngine engine;
    std::array<Session, 2> seats{};
    std::array<bool, 2> bot{};
    std::array<bool, 2> present{};
    std::array<bool, 2> rejoining{};  // back, but not sent the snapshot yet
    std::array<std::unique_ptr<SeatBot>, 2> bots;
  };
  struct Pending {
    int seat;
    ParameterTable params;
  };

  void Feed(std::uint64_t id, Table& t, TableInput input);
  void Close(std::uint64_t id, std::vector<Message> held);

  Sinks sinks_;
  SeatBot::Factory makeBot_;
  std::function<SeedRandom::Seed()> seeds_;
  std::uint64_t nextId_ = 1;
  std::map<std::uint64_t, std::unique_ptr<Table>> tables_;
  std::map<Session, std::pair<std::uint64_t, int>> seatOf_;
};

}  // namespace mj::server

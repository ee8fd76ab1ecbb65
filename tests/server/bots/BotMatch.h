#pragma once

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/bots/TableBot.h"
#include "server/table/HandLog.h"
#include "server/table/TableEngine.h"

namespace mj::server::test {

// Two bots play one hand against the engine; every input goes to the log. A silent seat never
// answers, so its choices run out and the table plays them.
struct BotMatch {
  HandLog log;
  TableEngine engine;
  std::array<TableBot, 2> bots;
  std::vector<TableMessage> sent;
  std::vector<std::string> refusals;
  static constexpr int kBothSilent = 2;
  int silent = -1;  // a seat, or kBothSilent
  // Answers a record for the seat instead of its bot when it gives an answer (the bot still
  // reads the record).
  std::function<std::optional<ParameterTable>(int seat, const ParameterTable& event)> instead;
  // Told of every input with the phase the table was in and what it made of it.
  std::function<void(const TableInput&, TablePhase, const TableStep&)> watch;

  explicit BotMatch(const SeedRandom::Seed& seed, TableEngine::Config config = {})
      : log(seed, config, 1000), engine(log.NewEngine()) {}
  // On a chosen wall; the log does not hold the wall, so it does not replay the hand.
  BotMatch(const HandWall& wall, const SeedRandom::Seed& seed, TableEngine::Config config = {})
      : log(seed, config, 1000), engine(wall, seed, config, 1000) {}

  void Feed(const TableInput& in, std::deque<TableMessage>& queue) {
    log.Record(in);
    const TablePhase before = engine.phase();
    TableStep step = engine.Apply(in);
    if (watch) watch(in, before, step);
    if (step.Refused()) refusals.push_back(std::string(ToString(step.refusal)));
    for (TableMessage& m : step.messages) {
      sent.push_back(m);
      queue.push_back(std::move(m));
    }
  }

  void Play() {
    std::deque<TableMessage> queue;
    std::int64_t now = 1000;
    for (int s = 0; s < 2; ++s) {
      if (s != silent)
        Feed({TableInput::Kind::kOperation, s, now, bots[static_cast<std::size_t>(s)].Hello()},
             queue);
    }
    // Bounded, so a table that stops playing its defaults ends the match unfinished.
    for (int steps = 0; steps < 100000 && !engine.Ended(); ++steps) {
      if (queue.empty()) {
        now = std::max(now, engine.deadline());
        Feed({TableInput::Kind::kTick, 0, now, {}}, queue);
        continue;
      }
      const TableMessage m = std::move(queue.front());
      queue.pop_front();
      if (m.seat == silent || silent == kBothSilent) continue;
      now += 7;
      std::vector<ParameterTable> ops = bots[static_cast<std::size_t>(m.seat)].OnMessage(m.event);
      if (instead) {
        if (std::optional<ParameterTable> op = instead(m.seat, m.event)) ops = {std::move(*op)};
      }
      for (ParameterTable& op : ops) {
        Feed({TableInput::Kind::kOperation, m.seat, now, std::move(op)}, queue);
      }
    }
  }
};

}  // namespace mj::server::test

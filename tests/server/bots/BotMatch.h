#pragma once

#include <array>
#include <deque>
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
  int silent = -1;

  explicit BotMatch(const SeedRandom::Seed& seed, TableEngine::Config config = {})
      : log(seed, config, 1000), engine(log.NewEngine()) {}

  void Feed(const TableInput& in, std::deque<TableMessage>& queue) {
    log.Record(in);
    TableStep step = engine.Apply(in);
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
      if (m.seat == silent) continue;
      now += 7;
      for (ParameterTable& op : bots[static_cast<std::size_t>(m.seat)].OnMessage(m.event)) {
        Feed({TableInput::Kind::kOperation, m.seat, now, std::move(op)}, queue);
      }
    }
  }
};

}  // namespace mj::server::test

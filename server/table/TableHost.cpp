/*
 * Runs the open hands: operations, bot answers and timer ticks pass through Feed, which logs each
 * input, applies it to the table's engine and sorts the resulting messages by receiver. Bot
 * answers go back into the same queue until it is empty; people's messages are then sent, or
 * handed to Close when the hand has ended. seatOf_ maps a holder to a table id and seat, and must
 * name only tables still in tables_, as the lookups use at().
 */
#include "server/table/TableHost.h"

#include <deque>
#include <vector>

#include "protocol/MJ13Message.h"

namespace mj::server {

void TableHost::Open(Session first, Session second, const TableEngine::Config& config,
                     std::int64_t nowMs) {
  const std::uint64_t id = nextId_++;
  auto table = std::make_unique<Table>(seeds_(), config, nowMs);
  Table& t = *table;
  t.seats = {first, second};
  tables_.emplace(id, std::move(table));
  for (int s = 0; s < 2; ++s) {
    const auto k = static_cast<std::size_t>(s);
    t.bot[k] = t.seats[k] == 0;
    if (t.bot[k]) {
      t.bots[k] = makeBot_();
    } else {
      t.present[k] = true;
      seatOf_[t.seats[k]] = {id, s};
    }
  }
  // Starts after both seats are filled: the first bot's greeting can produce messages for the
  // other seat, whose bot must exist by then.
  for (int s = 0; s < 2; ++s) {
    if (t.bot[static_cast<std::size_t>(s)]) {
      Feed(id, t,
           {TableInput::Kind::kOperation, s, nowMs, t.bots[static_cast<std::size_t>(s)]->Hello()});
    }
  }
}

bool TableHost::Present(Session session) const {
  const auto at = seatOf_.find(session);
  if (at == seatOf_.end()) return false;
  const auto [id, seat] = at->second;
  return tables_.at(id)->present[static_cast<std::size_t>(seat)];
}

void TableHost::Operation(Session session, const ParameterTable& params, std::int64_t nowMs) {
  if (!Present(session)) return;
  const auto [id, seat] = seatOf_.at(session);
  Table& t = *tables_.at(id);
  const auto k = static_cast<std::size_t>(seat);
  if (t.rejoining[k] && params.GetByte(0) == static_cast<std::uint8_t>(ClientMJ13Code::READY)) {
    // The ready of a table scene started for a rejoin: the hand as it stands, not a deal.
    t.rejoining[k] = false;
    if (sinks_.send) {
      for (const ParameterTable& event : t.engine.Snapshot(seat, nowMs))
        sinks_.send(session, event);
    }
    // The ready was neither logged nor applied, so the count covers just the inputs the snapshot
    // already reflects.
    if (sinks_.rejoined) sinks_.rejoined(session, t.log.inputs().size());
    return;
  }
  Feed(id, t, {TableInput::Kind::kOperation, seat, nowMs, params});
}

const TableEngine::Config* TableHost::Rejoin(Session session) {
  const auto at = seatOf_.find(session);
  if (at == seatOf_.end()) return nullptr;
  const auto [id, seat] = at->second;
  Table& t = *tables_.at(id);
  // Present with rejoining set lets operations through while Feed delivers nothing, until the
  // ready clears the flag. The returned pointer reaches into the table and dies with it when the
  // hand closes.
  t.present[static_cast<std::size_t>(seat)] = true;
  t.rejoining[static_cast<std::size_t>(seat)] = true;
  return &t.engine.config();
}

void TableHost::Leave(Session session) {
  const auto at = seatOf_.find(session);
  if (at == seatOf_.end()) return;
  const auto [id, seat] = at->second;
  Table& t = *tables_.at(id);
  t.present[static_cast<std::size_t>(seat)] = false;
  t.rejoining[static_cast<std::size_t>(seat)] = false;
}

void TableHost::Tick(std::int64_t nowMs) {
  // Ids are collected first because Feed can erase a table when its hand ends, which would break
  // an iteration over tables_.
  std::vector<std::uint64_t> due;
  for (const auto& [id, t] : tables_) {
    if (nowMs >= t->engine.deadline()) due.push_back(id);
  }
  for (std::uint64_t id : due) {
    auto it = tables_.find(id);
    if (it != tables_.end()) Feed(id, *it->second, {TableInput::Kind::kTick, 0, nowMs, {}});
  }
}

// Applies the input and delivers what it produced; a bot's answers are applied in turn, in
// the order they arise, each logged like a person's. What goes to people waits for the end of
// the step: when the hand ended in it, it goes out with the settlement.
void TableHost::Feed(std::uint64_t id, Table& t, TableInput input) {
  std::vector<Message> out;
  std::deque<TableInput> inputs;
  inputs.push_back(std::move(input));
  while (!inputs.empty()) {
    TableInput in = std::move(inputs.front());
    inputs.pop_front();
    // Logged before it is applied, so refused inputs are in the log as well.
    t.log.Record(in);
    const TableStep step = t.engine.Apply(in);
    if (step.Refused()) {
      const auto k = static_cast<std::size_t>(in.seat);
      const auto code = in.params.GetByte(0);
      if (!t.bot[k] && t.present[k] && !t.rejoining[k] && sinks_.refuse) {
        sinks_.refuse(t.seats[k], code.value_or(0), step.refusal);
      }
      continue;
    }
    for (const TableMessage& m : step.messages) {
      const auto seat = static_cast<std::size_t>(m.seat);
      if (t.bot[seat]) {
        for (ParameterTable& op : t.bots[seat]->OnMessage(m.event)) {
          // Queued at the back with the time of its cause: if a step draws two answers, both are
          // applied before any answer to the first.
          inputs.push_back({TableInput::Kind::kOperation, m.seat, in.nowMs, std::move(op)});
        }
      } else if (t.present[seat] && !t.rejoining[seat]) {
        // A seat coming back gets the snapshot instead of what came before it.
        out.push_back({t.seats[seat], m.event});
      }
    }
  }
  // Close destroys t, so nothing may touch it afterwards.
  if (t.engine.Ended()) return Close(id, std::move(out));
  if (!sinks_.send) return;
  for (const Message& m : out) sinks_.send(m.to, m.event);
}

void TableHost::Close(std::uint64_t id, std::vector<Message> held) {
  auto it = tables_.find(id);
  if (it == tables_.end()) return;
  Table& t = *it->second;
  Settlement done;
  for (int s = 0; s < 2; ++s) {
    const std::size_t k = static_cast<std::size_t>(s);
    done.seats[k] = t.bot[k] ? 0 : t.seats[k];
    if (done.seats[k] != 0) seatOf_.erase(done.seats[k]);
  }
  done.config = t.engine.config();
  done.outcome = t.engine.outcome();
  done.log = t.log.Text();
  done.held = std::move(held);
  // What the settlement needs is copied out by now, as erasing destroys the table; with the seats
  // already freed, the ended callback finds the holders no longer Seated.
  tables_.erase(it);
  if (sinks_.ended) sinks_.ended(done);
}

}  // namespace mj::server

#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "protocol/ChangeMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "server/rules/HandNotation.h"
#include "server/table/TableEngine.h"
#include "server/table/WallPlan.h"

namespace mj::server::test {

// One card in the short notation: C("5m").
inline std::uint8_t C(std::string_view text) { return HandNotation::One(text); }

// A table on a chosen wall, played move by move on a clock the test moves: each operation
// happens at `now`, and letting a choice run out moves `now` to its deadline.
class TablePlay {
 public:
  explicit TablePlay(const WallPlan& plan, int magicPercent = 0, int seedNo = 1)
      : engine(plan.Build(), SeedOf(seedNo), ConfigWith(magicPercent), now) {}

  static SeedRandom::Seed SeedOf(int n) {
    SeedRandom::Seed seed{};
    seed[0] = static_cast<std::uint8_t>(n);
    seed[1] = 0x5a;
    return seed;
  }
  static TableEngine::Config ConfigWith(int magicPercent) {
    TableEngine::Config config;
    config.magicPercent = magicPercent;
    return config;
  }

  // The raw step, refused or not.
  const TableStep& Send(int seat, ParameterTable params) {
    step = engine.Apply({TableInput::Kind::kOperation, seat, now, std::move(params)});
    return step;
  }
  // A move of TableMoves with its select parameters; a refusal fails the test.
  const TableStep& Play(int seat, TableMove move, std::uint8_t p0 = 0, std::uint8_t p1 = 0) {
    Send(seat, TableMoveRows::Select(move, p0, p1));
    EXPECT_FALSE(step.Refused()) << "move " << static_cast<int>(move) << " of seat " << seat
                                 << " refused: " << step.refusal;
    return step;
  }
  TableRefusal Refusal(int seat, TableMove move, std::uint8_t p0 = 0, std::uint8_t p1 = 0) {
    return Send(seat, TableMoveRows::Select(move, p0, p1)).refusal;
  }
  // Both ready messages and both exchanges empty: the dealer has drawn its first card.
  const TableStep& Deal() {
    Send(0, MJ13Message::BuildReady());
    Send(1, MJ13Message::BuildReady());
    Send(0, MJ13Message::Build(ClientMJ13Code::CHANGE, ChangeMJ13Data{}));
    return Send(1, MJ13Message::Build(ClientMJ13Code::CHANGE, ChangeMJ13Data{}));
  }
  const TableStep& TickAt(std::int64_t ms) {
    now = ms;
    step = engine.Apply({TableInput::Kind::kTick, 0, now, {}});
    return step;
  }
  // The current choice runs out: the table plays its default.
  const TableStep& Expire() { return TickAt(engine.deadline()); }
  // Lets choices run out until `until` holds or the hand ends; a table that stops playing its
  // defaults fails instead of hanging (a hand takes a few hundred at most).
  template <class F>
  void ExpireUntil(F until) {
    for (int n = 0; !engine.Ended() && !until(engine); ++n) {
      if (n == 1000) {
        ADD_FAILURE() << "the table stopped playing its time limits";
        return;
      }
      Expire();
    }
  }

  // The records of one code that `seat` received in the last step.
  template <class R>
  std::vector<R> Records(int seat, ServerMJ13Code code) const {
    std::vector<R> out;
    for (const TableMessage& m : step.messages) {
      const auto opened = MJ13Message::Open(m.event);
      if (!opened || m.seat != seat || opened->code != static_cast<std::uint8_t>(code)) continue;
      if (auto record = R::ToData(*opened->record)) out.push_back(*record);
    }
    return out;
  }

  std::int64_t now = 1000;
  TableEngine engine;
  TableStep step;
};

}  // namespace mj::server::test

// The legal moves' rows, walked: each names one move, and the table takes each of them in some
// hand the bots play.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "protocol/CheckMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "protocol/TableMoveRows.h"
#include "server/bots/BotMatch.h"
#include "server/table/TableMoves.h"
#include "server/table/WallPlan.h"
#include "support/ReadyWall.h"

namespace mj::server {
namespace {

using test::BotMatch;

SeedRandom::Seed SeedOf(int n) {
  SeedRandom::Seed seed{};
  for (std::size_t i = 0; i < 4; ++i) seed[i] = static_cast<std::uint8_t>(n >> (8 * i));
  seed[31] = 0x3c;
  return seed;
}

// The offer in a record, if it is one.
std::optional<CheckMJ13Data> Check(const ParameterTable& event) {
  const auto opened = MJ13Message::Open(event);
  if (!opened || opened->code != static_cast<std::uint8_t>(ServerMJ13Code::CHECK)) return {};
  return CheckMJ13Data::ToData(*opened->record);
}

TEST(TableMoveRows, EachCodeActionAndPhaseNamesOneMove) {
  std::set<std::tuple<ClientMJ13Code, std::uint8_t, TablePhase>> keys;
  std::set<TableMove> moves;
  for (const TableMoveRow& row : TableMoveRows::kRows) {
    EXPECT_TRUE(keys.insert({row.code, row.action, row.phase}).second)
        << "code " << int(row.code) << " action " << int(row.action) << " phase " << int(row.phase);
    EXPECT_TRUE(moves.insert(row.move).second) << "move " << int(row.move);
    EXPECT_EQ(&TableMoveRows::Of(row.move), &row);
    // A select record's action travels only under the codes that carry one.
    EXPECT_EQ(TableMoveRows::CarriesAction(static_cast<std::uint8_t>(row.code)), row.action != 0);
  }
}

// The moves the table took, by row: the row of each input is the one the table itself finds
// for its code, action and phase.
struct RowsTaken {
  std::array<int, TableMoveRows::kRows.size()> count{};

  void Watch(BotMatch& match) {
    match.watch = [this](const TableInput& in, TablePhase phase, const TableStep& step) {
      if (in.kind != TableInput::Kind::kOperation || step.Refused()) return;
      const std::uint8_t code = *in.params.GetByte(0);
      std::uint8_t action = 0;
      if (TableMoveRows::CarriesAction(code)) {
        const auto sel = SelectMJ13Data::ToData(*in.params.Find<ParameterTable>(1));
        ASSERT_TRUE(sel);
        action = sel->Action;
      }
      const auto rule = TableMoves::Find(phase, code, action);
      ASSERT_TRUE(rule) << "the table took code " << int(code) << " action " << int(action)
                        << " with no row";
      ++count[static_cast<std::size_t>(*rule - TableMoves::kRules.data())];
    };
  }
  std::string Missing() const {
    std::string out;
    for (std::size_t i = 0; i < count.size(); ++i) {
      if (count[i] != 0) continue;
      out += ' ';
      out += std::to_string(int(TableMoveRows::kRows[i].move));
    }
    return out;
  }
};

// Bots play seeded hands against the real table (some with the magic choice always offered),
// then two chosen walls bring the moves bots do not make: a ready dealer whose wait is dead
// plays on through the magic choice to the last opportunity, and a seat takes a kong on a
// discard (a bot never does: a kong of a held triplet lowers no shanten).
TEST(TableMoveRows, EveryRowIsTakenInSomeHand) {
  RowsTaken taken;
  for (int n = 0; n < 40; ++n) {
    BotMatch match(SeedOf(n), {.magicPercent = n % 4 == 0 ? 100 : 10});
    taken.Watch(match);
    match.Play();
    ASSERT_TRUE(match.engine.Ended());
    ASSERT_TRUE(match.refusals.empty()) << match.refusals.front();
  }
  {
    SCOPED_TRACE("a dead wait to the last draw");
    BotMatch match(mj::test::ReadyDealerWall(0), SeedOf(1), {.magicPercent = 100});
    match.silent = 1;
    // The dealer declares with its first draw, keeping the dead wait it was dealt; the bot
    // would keep a live one.
    match.instead = [](int, const ParameterTable& event) -> std::optional<ParameterTable> {
      const std::optional<CheckMJ13Data> offer = Check(event);
      if (!offer || offer->PickCard == 0 || offer->TingSelectPos[13] == 0) return {};
      return TableMoveRows::Select(TableMove::kDeclareReady, offer->PickCard);
    };
    taken.Watch(match);
    match.Play();

    ASSERT_TRUE(match.engine.Ended());
    EXPECT_TRUE(match.refusals.empty()) << match.refusals.front();
  }
  {
    SCOPED_TRACE("a kong on a discard");
    // The silent dealer's first draw, 3m, goes out by the table's limit; the other seat holds
    // three.
    BotMatch match(test::WallPlan{"9m258p258s11z4567z", "333m12m456p789p11z", "3m"}.Build(),
                   SeedOf(2));
    match.silent = 0;
    match.instead = [&match](int, const ParameterTable& event) -> std::optional<ParameterTable> {
      const std::optional<CheckMJ13Data> offer = Check(event);
      if (!offer || offer->PickCard != 0 || offer->GangCount == 0) return {};
      match.silent = BotMatch::kBothSilent;  // the bot no longer follows its cards
      return TableMoveRows::Select(TableMove::kClaimKong);
    };
    taken.Watch(match);
    match.Play();
    ASSERT_TRUE(match.engine.Ended());
    EXPECT_TRUE(match.refusals.empty()) << match.refusals.front();
  }
  EXPECT_EQ(taken.Missing(), "");
}

}  // namespace
}  // namespace mj::server

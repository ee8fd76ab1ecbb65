// A person plays a whole hand on the real server: no partner comes within the wait, a bot
// takes the other seat, and the hand's end pays out, counts towards the running tournament and
// releases the person to the bet table.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "ServerFixture.h"
#include "protocol/EndMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "rules/MJ_D.h"
#include "server/TestDir.h"
#include "server/bots/TableBot.h"

namespace mj::test {
namespace {

using SC = ServerCode;

TEST(GameServerTable, APersonPlaysAWholeHandAgainstTheBotSeat) {
  ServerTestDir data;
  server::ServerConfig config = RunningServer::Config();
  config.botWaitMs = 50;
  config.dataDir = data / "data";
  // A period that has been running for a minute.
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  config.tournament.startSeconds = now - config.tournament.prepSeconds - 60;
  RunningServer server(config);
  Client person(server);
  ASSERT_TRUE(person.SignIn(Guid(40)));
  person.Send(SC::Op::kTournament, {{0, SC::TournamentOp::kJoin}});
  ASSERT_TRUE(person.Take(SC::Ev::kTournament, SC::TournamentEv::kShortStatus));
  person.Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestAccess}});
  ASSERT_TRUE(person.Take(SC::Ev::kBetTable, SC::BetTableEv::kAccess));
  person.Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestSeat}, {1, std::int32_t{2}}});
  ASSERT_TRUE(person.Take(SC::Ev::kBetTable, SC::BetTableEv::kSeat));

  // The person's moves are a bot's, sent over the link as a client sends them.
  server::TableBot hands;
  person.Send(MJ13Message::kOperationCode, server::TableBot().Hello());
  std::optional<EndMJ13Data> end;
  while (!end) {
    auto event = person.TakeAny(MJ13Message::kEventCode);
    ASSERT_TRUE(event) << "the table fell silent";
    if (event->GetByte(0) == static_cast<std::uint8_t>(ServerMJ13Code::END)) {
      end = EndMJ13Data::ToData(*event->Find<ParameterTable>(1));
      ASSERT_TRUE(end);
    }
    for (const ParameterTable& op : hands.OnMessage(*event)) {
      person.Send(MJ13Message::kOperationCode, op);
    }
  }
  auto released = person.Take(SC::Ev::kBetTable, SC::BetTableEv::kAccess);
  ASSERT_TRUE(released);
  // The stake of 2 times the multiplier of the tier the client shows, won or paid.
  constexpr auto kMultiplier = Tiers::kMultipliers;
  const bool drawn = end->HuCount == 0 && end->Hu2Count == 0;
  const std::int32_t amount = 2 * kMultiplier[MJ_D::GetReward(MJ_D::CalculationTi(*end))];
  const std::int32_t expected = drawn ? 1000 : end->HuPlayerID == 0 ? 1000 + amount : 1000 - amount;
  EXPECT_EQ(released->GetInt(SC::AccessKey::kSilverCoin), expected);

  // Back in the lobby, the ranking holds the coins won (none for a lost or drawn hand).
  person.Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kLeave}});
  person.Send(SC::Op::kTournament, {{0, SC::TournamentOp::kRanking}});
  auto ranking = person.Take(SC::Ev::kTournament, SC::TournamentEv::kRanking);
  ASSERT_TRUE(ranking);
  const auto rows = ranking->GetStrings(1);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 4u);  // rank, nickname, coins won, award
  const bool won = !drawn && end->HuPlayerID == 0;
  EXPECT_EQ((*rows)[2], std::to_string(won ? amount : 0));
  EXPECT_TRUE(person.WaitFor([&] { return server.Logged("hand ended") == 1; }));
  EXPECT_EQ(server.Logged("refused"), 0u);
  // The hand's log is on disk for replay.
  EXPECT_TRUE(person.WaitFor([&] {
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(config.dataDir + "/hands", ec)) {
      if (f.path().extension() == ".log") return true;
    }
    return false;
  }));
}

}  // namespace
}  // namespace mj::test

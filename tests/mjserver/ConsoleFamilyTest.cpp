// The console alone, through its row: operators only, the rolling message, disconnecting the
// players, the settings each answered with the status report, and maintenance reaching zero.
#include <gtest/gtest.h>

#include <algorithm>

#include "FamilyBed.h"
#include "families/ConsoleFamily.h"

namespace mj::test {
namespace {

using SC = ServerCode;

class ConsoleWorld {
 public:
  ConsoleWorld() : tournament(bed.config().tournament), console(bed.ctx(), tournament) {
    console.Register(bed.operations);
    op = bed.SignedIn("operator", {1000, 0, 0, 0}, true);
  }
  ~ConsoleWorld() { bed.Drain(); }

  void Command(SessionId from, std::uint8_t sub, ParameterTable params = {}) {
    params.Set(0, sub);
    bed.Send(from, SC::Op::kConsole, params);
    bed.Drain();
  }
  std::optional<ParameterTable> Report() {
    return bed.out.Take(op, SC::Ev::kBroadcast, SC::BroadcastEv::kStatusReport);
  }

  FamilyBed bed;
  server::Tournament tournament;
  server::ConsoleFamily console;
  SessionId op = 0;
};

// From a player every command is refused and changes nothing; from an operator 7/1 rolls a
// message to everyone signed in and 7/2 disconnects everyone but the operators.
TEST(ConsoleFamily, OnlyOperatorsBroadcastAndDisconnectEveryPlayer) {
  ConsoleWorld w;
  const SessionId player = w.bed.SignedIn("player");
  const SessionId other = w.bed.SignedIn("other op", {}, true);
  const SessionId signingIn = w.bed.Connect();
  w.Command(player, SC::ConsoleOp::kDisconnectAll);
  w.Command(player, SC::ConsoleOp::kGiftEvent, {{1, true}});
  EXPECT_EQ(w.bed.Refusals("not_operator"), 2);
  EXPECT_TRUE(w.bed.out.dropped.empty());
  EXPECT_FALSE(w.console.state().giftEvent);
  EXPECT_TRUE(w.bed.out.sent.empty());

  w.Command(w.op, SC::ConsoleOp::kBroadcast, {{1, std::string("hello")}});
  for (const SessionId s : {player, other, w.op}) {
    auto rolled = w.bed.out.Take(s, SC::Ev::kBroadcast, SC::BroadcastEv::kRollingMessage);
    ASSERT_TRUE(rolled) << s;
    EXPECT_EQ(rolled->GetString(SC::RollingMessageKey::kText), "hello");
  }
  EXPECT_EQ(w.bed.out.SentTo(signingIn), 0u) << "not signed in: no message";

  w.Command(w.op, SC::ConsoleOp::kDisconnectAll);
  std::vector<SessionId> dropped = w.bed.out.dropped;
  std::sort(dropped.begin(), dropped.end());
  EXPECT_EQ(dropped, (std::vector<SessionId>{player, signingIn}));
  EXPECT_EQ(w.bed.out.SentTo(w.op), 0u) << "7/2 has no answer";
  w.Command(w.op, SC::ConsoleOp::kMaintenance, {});  // no minutes
  EXPECT_EQ(w.bed.Refusals("bad_request"), 1);
}

// 7/5, 7/6 and 7/7 set the gift event, its interval and the interstitial mode, each answered
// with the status report, as 7/3 is: the online count, the top of the period, the settings.
TEST(ConsoleFamily, EachSettingIsAnsweredWithTheStatusReport) {
  ConsoleWorld w;
  const SessionId player = w.bed.SignedIn("player");
  const auto period = w.tournament.PhaseAt(w.bed.nowSeconds).period;
  ASSERT_GT(period, 0);
  ASSERT_TRUE(w.bed.store().inner().JoinPeriod(period, w.bed.AccountOf(player), "top player"));
  ASSERT_TRUE(w.bed.store().inner().AddPeriodWinnings(period, w.bed.AccountOf(player), 50));
  struct Case {
    std::uint8_t sub;
    ParameterTable params;
    bool gift;
    std::int32_t interval, mode;
  } cases[] = {
      {SC::ConsoleOp::kGiftEvent, {{1, true}}, true, 60, 0},
      {SC::ConsoleOp::kGiftInterval, {{1, std::int32_t{15}}}, true, 15, 0},
      {SC::ConsoleOp::kInterstitialMode, {{1, std::int32_t{2}}}, true, 15, 2},
      {SC::ConsoleOp::kGiftEvent, {{1, false}}, false, 15, 2},
      {SC::ConsoleOp::kStatusReport, {}, false, 15, 2},
  };
  for (const Case& c : cases) {
    w.Command(w.op, c.sub, c.params);
    auto report = w.Report();
    ASSERT_TRUE(report) << int(c.sub);
    EXPECT_EQ(report->GetInt(1), 2) << "online";
    EXPECT_EQ(report->GetString(2), "top player");
    EXPECT_EQ(report->GetBool(3), c.gift) << int(c.sub);
    EXPECT_EQ(report->GetInt(4), c.interval) << int(c.sub);
    EXPECT_EQ(report->GetInt(5), c.mode) << int(c.sub);
    EXPECT_EQ(w.console.state().giftEvent, c.gift);
    EXPECT_EQ(w.console.state().giftIntervalMinutes, c.interval);
    EXPECT_EQ(w.console.state().interstitialMode, c.mode);
    EXPECT_EQ(w.bed.out.SentTo(w.op), 0u) << "one answer each";
  }
  EXPECT_EQ(w.bed.Sample(R"(mjserver_store_seconds_count{purpose="console"})"), 5);
  EXPECT_EQ(w.bed.Sample(R"(mjserver_operation_seconds_count{family="7"})"), 5);
}

// Maintenance in N minutes: announced to everyone, then at zero, and not a step before, every
// player is disconnected, once; the operators stay. A negative N ends it.
TEST(ConsoleFamily, MaintenanceDisconnectsThePlayersExactlyAtZero) {
  ConsoleWorld w;
  const SessionId player = w.bed.SignedIn("player");
  const std::int64_t start = w.bed.nowMs;
  w.Command(w.op, SC::ConsoleOp::kMaintenance, {{1, std::int32_t{2}}});
  auto announced = w.bed.out.Take(player, SC::Ev::kBroadcast, SC::BroadcastEv::kRollingMessage);
  ASSERT_TRUE(announced);
  EXPECT_NE(announced->GetString(SC::RollingMessageKey::kText)->find(" 2 "), std::string::npos);
  EXPECT_TRUE(w.Report());
  EXPECT_TRUE(w.console.state().maintenance);
  EXPECT_EQ(w.console.state().MaintenanceMinutes(start), 2);

  w.console.Tick(start + 2 * 60'000 - 1);
  EXPECT_TRUE(w.bed.out.dropped.empty());
  w.console.Tick(start + 2 * 60'000);
  EXPECT_EQ(w.bed.out.dropped, (std::vector<SessionId>{player}));
  w.console.Tick(start + 3 * 60'000);
  EXPECT_EQ(w.bed.out.dropped.size(), 1u) << "once";
  EXPECT_EQ(w.bed.Logged("maintenance: 1 sessions disconnected"), 1u);
  EXPECT_TRUE(w.console.state().maintenance) << "logins stay refused";

  w.Command(w.op, SC::ConsoleOp::kMaintenance, {{1, std::int32_t{-1}}});
  EXPECT_FALSE(w.console.state().maintenance);
  EXPECT_TRUE(w.bed.out.Take(w.op, SC::Ev::kBroadcast, SC::BroadcastEv::kRollingMessage));
  EXPECT_TRUE(w.Report());
}

}  // namespace
}  // namespace mj::test

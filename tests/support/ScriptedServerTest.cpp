/*
 * Runs ScriptedServer against a real NetService client over loopback, both stepped by one frame
 * loop. Play builds the server from a script, routes the client's events into the fixture's
 * vectors and opens the connection; the test then sets onConnected or onDeal to choose how the
 * client reacts, runs frames and checks what both sides recorded. Two parameterised suites cover
 * clients that answer wrongly and operations that come out of place. They check the wording of the
 * failure as well as the number of failures, since a clear message is part of what the server
 * offers.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "net/NetService.h"
#include "protocol/MJ13Message.h"
#include "protocol/SelectMJ13Data.h"
#include "protocol/ServerCode.h"
#include "protocol/StartMJ13Data.h"
#include "protocol/TipsMJ13Data.h"
#include "support/ScriptedServer.h"

namespace mj::test {
namespace {

// Called once for the script and again for the comparison, so the test checks the decoded record
// against an independently built equal.
StartMJ13Data Deal() {
  StartMJ13Data deal;
  deal.HandCards[0] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14};
  deal.RightCard = 31;
  return deal;
}

// The parameter lets the WrongRecord case change a single value, 24 for 23, and leave the rest of
// the record as expected.
SelectMJ13Data Pong(std::uint8_t discard = 23) {
  SelectMJ13Data pong;
  pong.Action = SelectMJ13Data::PONG;
  pong.SelectParameter[0] = discard;
  return pong;
}

TipsMJ13Data Discard() {
  TipsMJ13Data tips;
  tips.pid = 1;
  tips.kind = TipsMJ13Data::DISCARD;
  tips.card = 23;
  tips.pos = 4;
  return tips;
}

// A NetService client standing in for a scene, stepped by a frame loop together with the
// server: it records what arrives and answers the deal through `onDeal`.
class ScriptedServerTest : public ::testing::Test {
 protected:
  // With recordFailures false the server keeps its default handler, and a script failure becomes a
  // failure of the running test. The handler is replaced before any frame runs, so script failures
  // all land in the failures vector otherwise.
  void Play(ServerScript script, bool recordFailures = true) {
    server = std::make_unique<ScriptedServer>(std::move(script));
    if (recordFailures) {
      server->SetFailureHandler([this](const std::string& m) { failures.push_back(m); });
    }
    // The hooks are read when an event arrives, not when the handler is made, so a test may set
    // them after Play. Both handlers are held as members because they capture the fixture and must
    // last as long as the client uses them.
    onConnect = std::make_shared<NetService::ConnectEventHandler>([this](bool connected) {
      connects.push_back(connected);
      if (connected && onConnected) onConnected();
    });
    onEvent = std::make_shared<NetService::EventHandler>(
        [this](std::uint8_t code, const ParameterTable& params) {
          events.emplace_back(code, params);
          // Kept in step with events, index for index; it is the server frame in which the client
          // heard the event, not the one in which it was sent.
          eventFrames.push_back(server->Frame());
          const auto message = MJ13Message::Open(params);
          // Other events are recorded and left unanswered; just a START message triggers the
          // client's reply.
          if (code == MJ13Message::kEventCode && message &&
              message->code == static_cast<std::uint8_t>(ServerMJ13Code::START) && onDeal) {
            onDeal();
          }
        });
    service.AddConnectEvent(onConnect);
    service.AddEvent(onEvent);
    // Carries the server's public key, so it is given before the connection is opened.
    service.SetPeerSettings(server->ClientSettings());
    ASSERT_TRUE(service.Connect("127.0.0.1", server->Port(), "ZUServer"));
  }

  // The server steps before the client, so a reply sent from a handler is taken in by a later
  // Step() at the earliest.
  bool Run(int maxFrames = 10000) {
    return server->RunUntilDone([this] { service.Service(); }, maxFrames);
  }
  // Unlike Run, goes on when the script is done or has failed, which is how the tests catch
  // anything that follows.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      server->Step();
      service.Service();
    }
  }
  void Answer(ClientMJ13Code code, const SelectMJ13Data& record) {
    service.Send(MJ13Message::kOperationCode, MJ13Message::Build(code, record));
  }

  NetService service;
  std::unique_ptr<ScriptedServer> server;
  std::shared_ptr<NetService::ConnectEventHandler> onConnect;
  std::shared_ptr<NetService::EventHandler> onEvent;
  std::function<void()> onConnected;
  std::function<void()> onDeal;
  std::vector<std::string> failures;
  std::vector<bool> connects;
  std::vector<std::pair<std::uint8_t, ParameterTable>> events;
  std::vector<std::uint64_t> eventFrames;
};

// Gives an empty table when key 1 is absent or holds something else, so a malformed message shows
// up as a failed comparison instead of a null dereference. Otherwise the reference points into the
// event, which must outlive it.
const ParameterTable& RecordOf(const ParameterTable& event) {
  static const ParameterTable kNone;
  const auto* record = event.Find<ParameterTable>(1);
  return record != nullptr ? *record : kNone;
}

TEST_F(ScriptedServerTest, PlaysTheScriptBothWaysAndTheDropGivesOneFalse) {
  ServerScript script;
  script.SendTable(ServerMJ13Code::START, Deal())
      .SendWallet(10, 2, 5000)
      .ExpectTable(ClientMJ13Code::ANSWER, Pong())
      .SendTable(ServerMJ13Code::TIPS, Discard())
      .SendRollingMessage("歡迎光臨")
      .Wait(5)
      .Drop();
  Play(std::move(script));
  onDeal = [this] { Answer(ClientMJ13Code::ANSWER, Pong()); };

  ASSERT_TRUE(Run()) << ::testing::PrintToString(failures);
  EXPECT_TRUE(failures.empty());

  // START, wallet, TIPS and rolling message; the expectation, the wait and the drop send no event.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].first, MJ13Message::kEventCode);
  EXPECT_EQ(StartMJ13Data::ToData(RecordOf(events[0].second)), Deal());
  EXPECT_EQ(events[1].first, ServerCode::Ev::kWallet);
  EXPECT_EQ(events[1].second.GetInt(ServerCode::WalletUpdateKey::kSilverCoin), 5000);
  EXPECT_EQ(events[2].second.GetByte(0), static_cast<std::uint8_t>(ServerMJ13Code::TIPS));
  EXPECT_EQ(TipsMJ13Data::ToData(RecordOf(events[2].second)), Discard());
  EXPECT_EQ(events[3].first, ServerCode::Ev::kBroadcast);
  EXPECT_EQ(events[3].second.GetString(ServerCode::RollingMessageKey::kText), "歡迎光臨");

  ASSERT_EQ(server->Received().size(), 1u);
  // Step indexes start at 0: START is 0, the wallet 1 and the expected answer 2.
  EXPECT_EQ(server->Received()[0].step, 2u);
  EXPECT_EQ(SelectMJ13Data::ToData(RecordOf(server->Received()[0].params)), Pong());

  // The client may hear of the drop some frames after the script is done, so this waits for the
  // second connect event. The 50 frames after it would reveal a repeated false.
  for (int i = 0; i < 2000 && connects.size() < 2; ++i) Frames(1);
  Frames(50);
  EXPECT_EQ(connects, (std::vector<bool>{true, false}));
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

// One way for the client to react badly to the deal; answer runs inside onDeal, in place of the
// correct Pong.
struct WrongClient {
  const char* name;
  std::function<void(ScriptedServerTest&, NetService&)> answer;
  std::vector<std::string> says;  // fragments of the one failure message
};

// Found by googletest through argument-dependent lookup; without it a failing case would be
// printed as raw bytes.
void PrintTo(const WrongClient& c, std::ostream* out) { *out << c.name; }

class ScriptedServerFailureTest : public ScriptedServerTest,
                                  public ::testing::WithParamInterface<WrongClient> {};

// The client's reaction meets step 2 of 3, whatever it is, and the TIPS event of step 3 must then
// never go out.
TEST_P(ScriptedServerFailureTest, StopsTheScriptWithOneClearFailure) {
  ServerScript script;
  script.SendTable(ServerMJ13Code::START, Deal())
      .ExpectTable(ClientMJ13Code::ANSWER, Pong(), 30)
      .SendTable(ServerMJ13Code::TIPS, Discard());
  Play(std::move(script));
  onDeal = [this] { GetParam().answer(*this, service); };

  EXPECT_FALSE(Run());
  Frames(50);  // anything that would follow the failure

  ASSERT_EQ(failures.size(), 1u) << ::testing::PrintToString(failures);
  EXPECT_TRUE(server->Failed());
  // Index 1, the expectation: a failed step is not passed, so the position stays on it.
  EXPECT_EQ(server->CurrentStep(), 1u);
  EXPECT_EQ(events.size(), 1u) << "the script went on past the failed step";
  std::vector<std::string> says = GetParam().says;
  // Shared by all cases: the message names the step and what it expected, besides what really
  // happened. The fragment stops before the record's closing brace because it is searched for as a
  // substring.
  says.push_back(
      "step 2 of 3 (expect operation 5/12 with SelectMJ13Data {0: 0, 1: 2, 2: bytes[23 0 0]");
  for (const auto& fragment : says)
    EXPECT_NE(failures[0].find(fragment), std::string::npos)
        << "missing \"" << fragment << "\" in:\n"
        << failures[0];
}

// The first four cases go wrong one level deeper each time: the operation code, the message code,
// a value in the record, the type of a field. The last two send nothing, so one runs into the
// 30-frame limit and the other ends as soon as the server notices that the client has left.
INSTANTIATE_TEST_SUITE_P(
    Clients, ScriptedServerFailureTest,
    ::testing::Values(
        WrongClient{"WrongOperation",
                    [](ScriptedServerTest&, NetService& s) {
                      s.Send(ServerCode::Op::kLobby, {{0, ServerCode::LobbyOp::kLeaveTable}});
                    },
                    {"received operation 3 {0: 5}: operation 3 instead of 5"}},
        WrongClient{"WrongMessageCode",
                    [](ScriptedServerTest&, NetService& s) {
                      s.Send(MJ13Message::kOperationCode,
                             MJ13Message::Build(ClientMJ13Code::OWN_TURN, Pong()));
                    },
                    {"received operation 5 {0: 11, 1: {", "message code 11 instead of 12"}},
        WrongClient{"WrongRecord",
                    [](ScriptedServerTest&, NetService& s) {
                      // The byte at index 0 of key 2 is 24 where 23 is expected, hence "key 2[0]"
                      // in the message.
                      s.Send(MJ13Message::kOperationCode,
                             MJ13Message::Build(ClientMJ13Code::ANSWER, Pong(24)));
                    },
                    {"SelectMJ13Data differs at key 2[0]: expected 23, received 24",
                     "received {0: 0, 1: 2, 2: bytes[24 0 0]"}},
        WrongClient{"MistypedField",
                    [](ScriptedServerTest&, NetService& s) {
                      // Edits the encoded table directly, since the typed record cannot hold a
                      // field of the wrong type. The number under key 1 remains 2, so the failure
                      // comes from the type alone, which the message shows as 2:i32.
                      ParameterTable record = Pong().ToDictionary();
                      record.Set(1, std::int32_t{2});
                      s.Send(MJ13Message::kOperationCode,
                             MJ13Message::Build(ClientMJ13Code::ANSWER, std::move(record)));
                    },
                    {"received operation 5 {0: 12, 1: {0: 0, 1: 2:i32, ",
                     "key 1 does not decode as SelectMJ13Data; against the one expected, key 1: "
                     "expected 2, received 2:i32"}},
        WrongClient{"Silent",
                    [](ScriptedServerTest&, NetService&) {},
                    {"nothing arrived within 30 frames"}},
        WrongClient{"LeavesTheTable",
                    [](ScriptedServerTest&, NetService& s) { s.Disconnect(); },
                    {"the client left"}}),
    [](const auto& c) { return std::string(c.param.name); });

// Operations out of place: before the one expected, during a wait, after the end.
struct ExtraCase {
  const char* name;
  bool allowReady;
  std::function<void(ServerScript&)> script;
  // Otherwise a fragment that the single failure message must contain.
  const char* fails;  // empty: the script runs through
};

void PrintTo(const ExtraCase& c, std::ostream* out) { *out << c.name; }

class ScriptedServerExtraTest : public ScriptedServerTest,
                                public ::testing::WithParamInterface<ExtraCase> {};

// The client sends the ready message in every case; what varies is the step it meets and whether
// it was allowed beforehand.
TEST_P(ScriptedServerExtraTest, FailsUnlessAllowed) {
  ServerScript script;
  GetParam().script(script);
  Play(std::move(script));
  if (GetParam().allowReady) server->Allow(ExpectedOperation::Ready());
  // The client sends the ready message as soon as it is connected, like the table scene.
  onConnected = [this] { service.Send(MJ13Message::kOperationCode, MJ13Message::BuildReady()); };
  onDeal = [this] { Answer(ClientMJ13Code::ANSWER, Pong()); };

  // The result is not checked here: an empty script is done on the frame the client connects, so
  // Run can succeed before the ready message arrives. The failure then comes during the extra
  // frames.
  Run();
  Frames(50);
  const std::string fails = GetParam().fails;
  if (fails.empty()) {
    EXPECT_TRUE(server->Done());
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    ASSERT_FALSE(server->Received().empty());
    // The ready message goes out on connecting, ahead of any answer to a deal, so it is the first
    // one received. Having been passed over as allowed, it carries no step.
    EXPECT_EQ(server->Received()[0].step, std::nullopt) << "the ready message met no step";
  } else {
    ASSERT_EQ(failures.size(), 1u) << ::testing::PrintToString(failures);
    EXPECT_NE(failures[0].find(fails), std::string::npos) << failures[0];
  }
}

void DealAndPong(ServerScript& s) {
  s.SendTable(ServerMJ13Code::START, Deal()).ExpectTable(ClientMJ13Code::ANSWER, Pong());
}
// Three steps in all, which is why the wait is reported as "step 1 of 3".
void WaitThenDeal(ServerScript& s) {
  s.Wait(20);
  DealAndPong(s);
}
void NothingExpected(ServerScript&) {}

// Each position comes twice, without and with the ready message allowed. Its code is 2, so where
// the answer is due it is reported as "message code 2 instead of 12".
INSTANTIATE_TEST_SUITE_P(
    Extras, ScriptedServerExtraTest,
    ::testing::Values(
        ExtraCase{"BeforeTheExpected", false, DealAndPong,
                  "received operation 5 {0: 2}: message code 2 instead of 12"},
        ExtraCase{"BeforeTheExpectedAllowed", true, DealAndPong, ""},
        ExtraCase{"DuringAWait", false, WaitThenDeal,
                  "step 1 of 3 (wait 20 frames): during the wait, received operation 5 {0: 2}"},
        ExtraCase{"DuringAWaitAllowed", true, WaitThenDeal, ""},
        ExtraCase{"AfterTheEnd", false, NothingExpected,
                  "after the script's end, received operation 5 {0: 2}"},
        ExtraCase{"AfterTheEndAllowed", true, NothingExpected, ""}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(ScriptedServerTest, ExpectsTheReadyMessageWithKeyZeroOnly) {
  ServerScript script;
  script.ExpectReady(30);
  Play(std::move(script));
  onConnected = [this] {
    ParameterTable ready = MJ13Message::BuildReady();
    // Even an empty record counts as an extra key: the codes match the expectation, and the
    // presence of key 1 alone makes it fail.
    ready.Set(1, NestedTable(ParameterTable{}));
    service.Send(MJ13Message::kOperationCode, ready);
  };
  EXPECT_FALSE(Run());
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(
      failures[0].find("received operation 5 {0: 2, 1: {}}: the ready message holds key 0 only"),
      std::string::npos)
      << failures[0];
}

TEST_F(ScriptedServerTest, AWaitHoldsTheNextEventBackForItsFrames) {
  ServerScript script;
  script.Wait(200).SendRollingMessage("稍候");
  Play(std::move(script));
  std::uint64_t connectedAt = 0;
  // Taken when the client hears of the connection, while the wait counts from the server's side.
  // If the server starts at frame 40 and the client hears at 41, the event leaves at 240 and the
  // difference is about 199, hence the band around 200.
  onConnected = [&] { connectedAt = server->Frame(); };
  ASSERT_TRUE(Run()) << ::testing::PrintToString(failures);
  Frames(20);
  ASSERT_EQ(events.size(), 1u);
  // The handshake ends on the server a frame or so before the client hears of it.
  EXPECT_GE(eventFrames[0] - connectedAt, 190u);
  EXPECT_LE(eventFrames[0] - connectedAt, 210u);
}

TEST_F(ScriptedServerTest, ReportsToTheTestByDefault) {
  ServerScript script;
  script.ExpectReady(10);
  Play(std::move(script), /*recordFailures=*/false);
  // Intercepts the failure that Run reports, so this test passes only if exactly one non-fatal
  // failure containing the text occurs. No hook is set, so the client connects and stays silent
  // past its 10 frames.
  EXPECT_NONFATAL_FAILURE(Run(),
                          "step 1 of 1 (expect operation 5/2 (ready, key 0 only) within "
                          "10 frames): nothing arrived within 10 frames");
}

}  // namespace
}  // namespace mj::test

#include <gtest/gtest.h>

#include <ctime>

#include "ServerFixture.h"
#include "identity/IdToken.h"
#include "server/accounts/LoginReason.h"

namespace mj::test {
namespace {

using SC = ServerCode;
using server::LoginReason;

// A missing reply, or one without a byte at key 0, reads as 0, so a comparison reports the failure
// and no empty optional is dereferenced.
std::uint8_t Result(const std::optional<ParameterTable>& t) {
  return t ? t->GetByte(0).value_or(0) : 0;
}
// Meant for refusals only: a successful login carries an integer at key 1, the silver coins, and
// no reason.
std::uint8_t Reason(const std::optional<ParameterTable>& t) {
  return t ? t->GetByte(1).value_or(0) : 0;
}

TEST(GameServer, FirstRunRegistersThenLogsInWithThePlayerState) {
  RunningServer server;
  Client client(server);
  const std::string password = client.Register(Guid(1));
  ASSERT_EQ(password.size(), 64u);
  EXPECT_EQ(password.find_first_not_of("0123456789abcdef"), std::string::npos);
  auto state = client.Login(Guid(1), password);
  // An ASSERT, not an EXPECT, because the lines below dereference state and read keys that have
  // this meaning only after a successful login.
  ASSERT_EQ(Result(state), SC::LoginEv::kLoggedIn);
  EXPECT_EQ(state->GetInt(1), 1000);  // silver coins of a new account
  EXPECT_EQ(state->GetString(2), "guest123");
  EXPECT_EQ(state->GetInt(3), 0);
  EXPECT_EQ(state->GetInt(4), 0);
  EXPECT_EQ(state->GetInt(5), 0);    // the video may be watched now
  EXPECT_EQ(state->GetInt(6), 100);  // for this many coins
  EXPECT_EQ(state->GetInt(7), 0);
  // The password never reaches the log.
  for (const auto& line : server.Log()) EXPECT_EQ(line.find(password), std::string::npos) << line;

  // The same name again, from another device: refused.
  Client other(server);
  // Register reports a refusal as an empty string in place of the password.
  EXPECT_EQ(other.Register(Guid(1)), "");
}

TEST(GameServer, RefusesBadLoginsWithOneReasonEachAndLimitsFailures) {
  auto config = RunningServer::Config();
  config.loginFailuresPerAccount = 2;
  RunningServer server(config);
  Client client(server);
  const std::string password = client.Register(Guid(2));
  ASSERT_FALSE(password.empty());

  EXPECT_EQ(Reason(client.Login(Guid(3), password)), LoginReason::kNoAccount);
  EXPECT_EQ(Reason(client.Login("not-a-guid", password)), LoginReason::kBadRequest);
  client.SendE(SC::Op::kLogin, {{0, std::uint8_t{1}}, {1, Guid(2)}, {2, std::int32_t{5}}});
  EXPECT_EQ(Reason(client.TakeAny(SC::Ev::kLoginResult)), LoginReason::kBadRequest);
  // Sent in the plain: refused whatever it holds.
  client.Send(SC::Op::kLogin, {{0, std::uint8_t{1}}, {1, Guid(2)}, {2, password}});
  EXPECT_EQ(Reason(client.TakeAny(SC::Ev::kLoginResult)), LoginReason::kNotSealed);
  // No games-service key is configured.
  client.SendE(SC::Op::kLogin, {{0, std::uint8_t{2}},
                                {1, std::string("g-123")},
                                {2, std::string("nick")},
                                {3, std::string("token")}});
  EXPECT_EQ(Reason(client.TakeAny(SC::Ev::kLoginResult)), LoginReason::kGamesServiceOff);

  EXPECT_EQ(Reason(client.Login(Guid(2), "wrong")), LoginReason::kWrongPassword);
  EXPECT_EQ(Reason(client.Login(Guid(2), "wrong again")), LoginReason::kWrongPassword);
  // The account's failures are used up: even the right password waits out the window.
  EXPECT_EQ(Reason(client.Login(Guid(2), password)), LoginReason::kTooManyFailures);
  server.Advance(config.loginFailureWindowSeconds * 1000);
  // Past the window; and past the sign-in deadline too, which dropped the first link.
  Client later(server);
  EXPECT_EQ(Result(later.Login(Guid(2), password)), SC::LoginEv::kLoggedIn);
}

// A device account's password lives on one device, so a second login with it is that device
// on a new link while the old one is half-alive: it replaces the old session once the password
// holds, and a wrong password changes nothing.
TEST(GameServer, ASecondDeviceLoginOfALiveAccountReplacesTheOldSessionOnceThePasswordHolds) {
  RunningServer server;
  Client first(server);
  const std::string password = first.Register(Guid(4));
  ASSERT_EQ(Result(first.Login(Guid(4), password)), SC::LoginEv::kLoggedIn);
  Client guess(server);
  EXPECT_EQ(Result(guess.Login(Guid(4), std::string(64, '0'))), SC::LoginEv::kRefused);
  EXPECT_FALSE(first.lost());
  Client second(server);
  const auto login = second.Login(Guid(4), password);
  ASSERT_TRUE(login);
  EXPECT_EQ(login->GetByte(0), SC::LoginEv::kLoggedIn);
  EXPECT_FALSE(login->GetInt(SC::LoginKey::kHandStake)) << "no hand holds the seat";
  EXPECT_TRUE(first.WaitFor([&] { return first.lost(); }));
  EXPECT_EQ(server.Logged("replaced by a new login"), 1u);
  // The new session is the account's, and the old one's drop does not release it.
  second.Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestAccess}});
  EXPECT_TRUE(second.Take(SC::Ev::kBetTable, SC::BetTableEv::kAccess));
  EXPECT_EQ(server.Logged(" left"), 0u);
}

// The client lives in an inner block so that its session is closed before the server stops. The
// login after the restart then shows what was kept: the coins and the running cool-down.
TEST(GameServer, WalletChangesSurviveARestart) {
  RunningServer server;
  std::string password;
  {
    Client client(server);
    password = client.Register(Guid(5));
    ASSERT_EQ(Result(client.Login(Guid(5), password)), SC::LoginEv::kLoggedIn);
    client.Send(SC::Op::kLobby, {{0, SC::LobbyOp::kVideoReward}});
    auto wallet = client.Take(SC::Ev::kWallet, SC::WalletEv::kUpdate);
    ASSERT_TRUE(wallet);
    // 1000 starting coins plus the reward of 100. The update carries the new total and not the
    // change, which is why the unpaid second claim is answered with 1100 again.
    EXPECT_EQ(wallet->GetInt(3), 1100);
    // Once per cool-down: the second claim pays nothing.
    client.Send(SC::Op::kLobby, {{0, SC::LobbyOp::kVideoReward}});
    wallet = client.Take(SC::Ev::kWallet, SC::WalletEv::kUpdate);
    ASSERT_TRUE(wallet);
    EXPECT_EQ(wallet->GetInt(3), 1100);
  }
  server.Stop();
  server.Start();
  Client client(server);
  auto state = client.Login(Guid(5), password);
  ASSERT_EQ(Result(state), SC::LoginEv::kLoggedIn);
  EXPECT_EQ(state->GetInt(1), 1100);
  EXPECT_GT(state->GetInt(5).value_or(0), 0);  // the cool-down runs on
}

// Servers sharing a store hand out the least loaded live one: each beat announces this server's
// load and reads back the others'; one that stops beating is handed out no more.
TEST(GameServer, TheWebHostHandsOutTheLeastLoadedServerThatStillBeats) {
  server::ServerConfig config = RunningServer::Config();
  config.heartbeatSeconds = 1;
  config.heartbeatLimitSeconds = 10;
  config.publicPort = 7500;
  RunningServer server(config);
  Client client(server);
  ASSERT_TRUE(client.SignIn(Guid(9)));  // this server's load: 1
  ASSERT_TRUE(server.store().AnnounceServer({"other", "127.0.0.1:7600", 0, server.NowSeconds()}));
  auto handedOut = [&](std::size_t live) {
    std::vector<server::WebDocuments::Endpoint> out;
    for (int tries = 0; tries < 300 && out.size() != live; ++tries) {
      server.Advance(1000);  // the next beat is due
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      out = server.game().servers().Next();
    }
    return out;
  };
  auto both = handedOut(2);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both.back().port, 7600);  // emptier
  EXPECT_EQ(both.front().port, 7500);
  auto alone = handedOut(1);  // "other" fell silent as the clock ran on
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone.back().port, 7500);
}

TEST(GameServer, TwoPeopleAtTheSameStakeAreSeatedTogether) {
  RunningServer server;
  Client a(server), b(server);
  ASSERT_TRUE(a.SignIn(Guid(6)));
  ASSERT_TRUE(b.SignIn(Guid(7)));
  for (Client* c : {&a, &b}) {
    c->Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestAccess}});
    auto access = c->Take(SC::Ev::kBetTable, SC::BetTableEv::kAccess);
    ASSERT_TRUE(access);
    EXPECT_EQ(access->GetInt(SC::AccessKey::kMaxBet), 10);  // 1000 coins, 100 a stake
    EXPECT_EQ(access->GetBool(SC::AccessKey::kBigMunkun), false);
    EXPECT_EQ(access->GetInt(SC::AccessKey::kSilverCoin), 1000);
  }
  // Both requests go out before either seat is awaited, because it takes two people at one stake
  // to make a table. Waiting for a's seat before b has asked would leave a without a partner.
  // Stake 3 is within the maximum of 10 checked above.
  a.Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestSeat}, {1, std::int32_t{3}}});
  b.Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestSeat}, {1, std::int32_t{3}}});
  for (Client* c : {&a, &b}) {
    auto seat = c->Take(SC::Ev::kBetTable, SC::BetTableEv::kSeat);
    ASSERT_TRUE(seat);
    EXPECT_EQ(seat->GetInt(1), 1000);
    EXPECT_EQ(seat->GetBool(2), false);
  }
  // A seat request while seated is refused and logged.
  a.Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestSeat}, {1, std::int32_t{3}}});
  EXPECT_TRUE(a.WaitFor([&] { return server.Logged("seat request while seated") == 1; }));
}

TEST(GameServer, OnlyOperatorsUseTheConsoleAndMaintenanceRefusesLoginsWithTheMinutes) {
  RunningServer server;
  Client player(server), op(server);
  ASSERT_TRUE(player.SignIn(Guid(8)));
  const std::string opPassword = op.Register(Guid(9));
  // Registering makes an ordinary player. The operator mark is written straight into the store,
  // and before the login, so that it is in place when the session begins.
  ASSERT_TRUE(server.store().SetOperator(Guid(9), true));
  ASSERT_EQ(Result(op.Login(Guid(9), opPassword)), SC::LoginEv::kLoggedIn);

  // From a player: refused, logged once however often, and nothing is broadcast.
  for (int i = 0; i < 3; ++i) {
    player.Send(SC::Op::kConsole, {{0, SC::ConsoleOp::kBroadcast}, {1, std::string("hi")}});
  }
  player.Send(SC::Op::kConsole, {{0, SC::ConsoleOp::kMaintenance}, {1, std::int32_t{1}}});
  // Four messages but two lines: the three broadcasts count as one kind of refusal and the
  // maintenance request as another.
  EXPECT_TRUE(
      player.WaitFor([&] { return server.Logged("console operation from a player") == 2; }));

  op.Send(SC::Op::kConsole, {{0, SC::ConsoleOp::kBroadcast}, {1, std::string("hello all")}});
  auto rolled = player.Take(SC::Ev::kBroadcast, SC::BroadcastEv::kRollingMessage);
  ASSERT_TRUE(rolled);
  EXPECT_EQ(rolled->GetString(1), "hello all");  // the first 7/1 the player hears is the operator's

  op.Send(SC::Op::kConsole, {{0, SC::ConsoleOp::kMaintenance}, {1, std::int32_t{15}}});
  ASSERT_TRUE(player.Take(SC::Ev::kBroadcast, SC::BroadcastEv::kRollingMessage));
  auto report = op.Take(SC::Ev::kBroadcast, SC::BroadcastEv::kStatusReport);
  ASSERT_TRUE(report);
  // The operator is counted as well: player and op make 2.
  EXPECT_EQ(report->GetInt(1), 2);  // online

  // Registration too waits for the end of maintenance.
  Client late(server);
  // Sent by hand because Register returns only a password, and here the refusal itself is needed
  // for its reason and the minutes at key 2. No time has been advanced since maintenance was
  // announced, so all 15 minutes are left.
  late.SendE(
      SC::Op::kRegister,
      {{0, std::uint8_t{1}}, {1, Guid(10)}, {2, std::string("guest1")}, {3, std::int32_t{0}}});
  auto refused = late.TakeAny(SC::Ev::kLoginResult);
  EXPECT_EQ(Result(refused), SC::LoginEv::kRefused);
  EXPECT_EQ(Reason(refused), LoginReason::kMaintenance);
  EXPECT_EQ(refused->GetInt(2), 15);

  // At zero everyone but the operator is disconnected.
  server.Advance(15 * 60 * 1000);
  EXPECT_TRUE(player.WaitFor([&] { return player.lost(); }));
  // A full round trip after the player's disconnection shows that the operator's link still works,
  // so the check of op.lost() does not merely run too early.
  op.Send(SC::Op::kConsole, {{0, SC::ConsoleOp::kStatusReport}});
  report = op.Take(SC::Ev::kBroadcast, SC::BroadcastEv::kStatusReport);
  ASSERT_TRUE(report);
  EXPECT_FALSE(op.lost());
}

// Mixes five kinds of bad message with twelve operation codes. As 5 and 12 share no factor, any 60
// messages in a row bring each of the first three kinds together with each code, and 200 messages
// do so three times over.
TEST(GameServer, AFloodOfMalformedOperationsLeavesTheServerServingAGoodClient) {
  RunningServer server;
  Client bad(server);
  ASSERT_TRUE(bad.SignIn(Guid(11)));
  for (int i = 0; i < 200; ++i) {
    const auto code = static_cast<std::uint8_t>(i % 12);
    switch (i % 5) {
      case 0:
        bad.Send(code, {});  // no sub-code
        break;
      case 1:
        bad.Send(code, {{0, std::int32_t{1}}});  // a mistyped sub-code
        break;
      case 2:
        bad.Send(code, {{0, std::uint8_t{99}}});  // an unknown sub-code
        break;
      case 3:
        // The sub-code is valid here and only the stake has the wrong type, so the message gets
        // further into the server's handling than the cases above.
        bad.Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestSeat}, {1, std::string("x")}});
        break;
      default:
        bad.Send(SC::Op::kTable, {{0, std::uint8_t{2}}});  // a table message, not seated
        break;
    }
  }
  Client good(server);
  ASSERT_TRUE(good.SignIn(Guid(12)));
  good.Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestAccess}});
  ASSERT_TRUE(good.Take(SC::Ev::kBetTable, SC::BetTableEv::kAccess));
  // The flood's session is still served too, its wallet untouched.
  bad.Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestAccess}});
  auto access = bad.Take(SC::Ev::kBetTable, SC::BetTableEv::kAccess);
  ASSERT_TRUE(access);
  EXPECT_EQ(access->GetInt(SC::AccessKey::kSilverCoin), 1000);
  // Logged once per kind of refusal, within the per-minute cap.
  EXPECT_LE(server.Logged("refused:"), 10u);
  // The lower bound guards against a server that drops bad messages without a trace, which would
  // satisfy the upper bound too.
  EXPECT_GE(server.Logged("refused:"), 3u);
}

}  // namespace
}  // namespace mj::test

namespace mj::test {
namespace {

TEST(GameServer, GamesServiceLoginsNeedATokenSignedForThisAudienceAndPlayer) {
  const auto seed = *IdToken::SeedFromHex(std::string(64, '7'));
  const auto otherSeed = *IdToken::SeedFromHex(std::string(64, '8'));
  auto config = RunningServer::Config();
  config.gamesServiceKey = KeyPair::ToHex(IdToken::PublicKeyOf(seed));
  config.loginFailuresPerAccount = 10;
  RunningServer server(config);
  const std::int64_t now = std::time(nullptr);
  auto token = [&](const char* player, const char* audience, std::int64_t expires,
                   const IdToken::Seed& by) {
    return *IdToken::Make({player, "Nick", audience, expires}, by);
  };
  struct Case {
    std::string token;
    std::uint8_t result;
    std::uint8_t reason;
  } cases[] = {
      {"not a token", SC::LoginEv::kRefused, LoginReason::kBadToken},
      {token("p-1", "mahjong13", now + 600, otherSeed), SC::LoginEv::kRefused,
       LoginReason::kForgedToken},
      {token("p-1", "elsewhere", now + 600, seed), SC::LoginEv::kRefused,
       LoginReason::kWrongAudience},
      {token("p-1", "mahjong13", now - 1, seed), SC::LoginEv::kRefused, LoginReason::kExpiredToken},
      {token("p-2", "mahjong13", now + 600, seed), SC::LoginEv::kRefused,
       LoginReason::kOtherPlayer},
      {token("p-1", "mahjong13", now + 600, seed), SC::LoginEv::kLoggedIn, 0},
  };
  Client client(server);
  for (const Case& c : cases) {
    client.SendE(SC::Op::kLogin, {{0, SC::LoginOp::kGamesService},
                                  {1, std::string("p-1")},
                                  {2, std::string("Nick")},
                                  {3, c.token}});
    auto result = client.TakeAny(SC::Ev::kLoginResult);
    EXPECT_EQ(Result(result), c.result) << c.token;
    if (c.reason != 0) {
      EXPECT_EQ(Reason(result), c.reason) << c.token;
    } else {
      EXPECT_EQ(result->GetString(2), "Nick");
    }
  }
  // A games-service account may sign in on a second device: while the first is alive, the
  // second is turned away rather than taking over.
  Client second(server);
  second.SendE(SC::Op::kLogin, {{0, SC::LoginOp::kGamesService},
                                {1, std::string("p-1")},
                                {2, std::string("Nick")},
                                {3, cases[5].token}});
  EXPECT_EQ(Result(second.TakeAny(SC::Ev::kLoginResult)), SC::LoginEv::kAlreadyLoggedIn);
  EXPECT_FALSE(client.lost());
  // First sight made the account; tokens stay out of the log.
  EXPECT_TRUE(*server.store().FindAccount("p-1"));
  for (const auto& line : server.Log()) {
    EXPECT_EQ(line.find(cases[5].token), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace mj::test

namespace mj::test {
namespace {

// Walks one tournament through its whole life with a single player: 60 seconds of preparation, 600
// seconds of play, then the claim. Replies are picked by their sub-code: 2 answers a join, 1 a
// status request and 4 a ranking request.
TEST(GameServer, ATournamentWinnerClaimsItsAwardOnceWithThePrizeClaimData) {
  auto config = RunningServer::Config();
  // Starting at the current time puts the server into preparation at once, so the two Advance
  // calls below land on the opening and on the end.
  config.tournament.startSeconds = std::time(nullptr);
  config.tournament.prepSeconds = 60;
  config.tournament.runSeconds = 600;
  // One entry, so only first place wins anything. The sole player is first and is due 300.
  config.tournament.awards = {300};
  config.prizeEmail = "prize@example.com";
  RunningServer server(config);
  Client client(server);
  ASSERT_TRUE(client.SignIn(Guid(40)));
  auto ask = [&](std::uint8_t sub) { client.Send(SC::Op::kTournament, {{0, sub}}); };

  ask(SC::TournamentOp::kJoin);  // preparing: closed
  EXPECT_EQ(client.Take(SC::Ev::kTournament, 2)->GetByte(1), 7);
  server.Advance(60 * 1000);
  ask(SC::TournamentOp::kJoin);
  EXPECT_EQ(client.Take(SC::Ev::kTournament, 2)->GetByte(1), 3);
  ask(SC::TournamentOp::kStatus);
  auto status = client.Take(SC::Ev::kTournament, 1);
  EXPECT_EQ(status->GetByte(1), 4);
  EXPECT_EQ(status->GetInt(4), 1);  // first of one

  server.Advance(600 * 1000);
  ask(SC::TournamentOp::kStatus);
  status = client.Take(SC::Ev::kTournament, 1);
  EXPECT_EQ(status->GetByte(1), 5);
  EXPECT_EQ(status->GetInt(5), 300);
  ask(SC::TournamentOp::kEndAndClaim);
  EXPECT_EQ(client.Take(SC::Ev::kTournament, 1)->GetByte(1), 1);  // the next one prepares
  // The claim brings three messages: the tournament's state, the wallet with the award added, and
  // the prize claim data.
  EXPECT_EQ(client.Take(SC::Ev::kWallet, SC::WalletEv::kUpdate)->GetInt(2), 300);
  auto prize = client.Take(SC::Ev::kWallet, SC::WalletEv::kPrizeClaim);
  ASSERT_TRUE(prize);
  EXPECT_EQ(prize->GetString(1), "prize@example.com");
  EXPECT_EQ(prize->GetString(2), Guid(40));
  EXPECT_EQ(prize->GetString(3)->size(), 16u);

  ask(SC::TournamentOp::kEndAndClaim);  // once only
  // A second claim still gets a wallet update, but the total stays at 300, where a second payment
  // would make it 600.
  EXPECT_EQ(client.Take(SC::Ev::kWallet, SC::WalletEv::kUpdate)->GetInt(2), 300);
  ask(SC::TournamentOp::kRanking);
  auto rows = client.Take(SC::Ev::kTournament, 4);
  // One player gives one row of four strings. The place and the award remain listed after the
  // claim has been paid.
  EXPECT_EQ(*rows->GetStrings(1), (std::vector<std::string>{"1", "guest123", "0", "300"}));
}

}  // namespace
}  // namespace mj::test

namespace mj::test {
namespace {

// The limit counts signed-in players, not links or accounts: with a maximum of 1 and first signed
// in, second can still connect and register, and is turned away only at its login.
TEST(GameServer, ALoginBeyondTheConfiguredPlayersIsRefusedAsFull) {
  auto config = RunningServer::Config();
  config.maxPlayers = 1;
  RunningServer server(config);
  Client first(server), second(server);
  ASSERT_TRUE(first.SignIn(Guid(50)));
  const std::string password = second.Register(Guid(51));
  ASSERT_FALSE(password.empty());
  auto refused = second.Login(Guid(51), password);
  EXPECT_EQ(Result(refused), SC::LoginEv::kRefused);
  EXPECT_EQ(Reason(refused), LoginReason::kServerFull);
}

}  // namespace
}  // namespace mj::test

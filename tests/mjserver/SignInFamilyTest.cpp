// Sign-in alone, through its rows: what the table refuses before it and how each refusal is
// answered, session replacement, a games-service login racing itself, the edges of the login
// limits and of the sign-in deadline, and the session rows' release and re-claim.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "FamilyBed.h"
#include "families/SignInFamily.h"
#include "server/accounts/LoginReason.h"

namespace mj::test {
namespace {

using SC = ServerCode;
using server::LoginReason;

// Holds a token "good <identifier>"; counts the checks.
class FakeVerifier : public server::GamesServiceVerifier {
 public:
  explicit FakeVerifier(std::atomic<int>* checks) : checks_(checks) {}
  std::uint8_t Verify(const std::string& token, const std::string& identifier, std::int64_t,
                      std::string* why) const override {
    ++*checks_;
    if (token == "good " + identifier) return 0;
    *why = "not signed";
    return LoginReason::kForgedToken;
  }

 private:
  std::atomic<int>* checks_;
};

class SignInWorld {
 public:
  explicit SignInWorld(server::ServerConfig config = FamilyBed::Config())
      : bed(std::move(config)),
        signIn(bed.ctx(), server::DevicePasswords::Key{4, 2},
               std::make_unique<FakeVerifier>(&checks), console, seats, betTable) {
    signIn.Register(bed.operations);
  }
  ~SignInWorld() { bed.Drain(); }

  SessionId Connect(const std::string& address = "10.0.0.1") {
    std::size_t signingIn = 0;
    const SessionId s = bed.Connect(address, &signingIn);
    signIn.Connected(s, signingIn);
    return s;
  }
  std::string Register(SessionId s, const std::string& name) {
    bed.Send(
        s, SC::Op::kRegister,
        {{0, SC::RegisterOp::kRegister}, {1, name}, {2, std::string("nick")}, {3, std::int32_t{0}}},
        true);
    bed.Drain();
    auto answer = bed.out.Take(s, SC::Ev::kRegisterResult, SC::RegisterEv::kRegistered);
    return answer ? answer->GetString(1).value_or("") : "";
  }
  void SendLogin(SessionId s, const std::string& name, const std::string& password) {
    bed.Send(s, SC::Op::kLogin, {{0, SC::LoginOp::kDevice}, {1, name}, {2, password}}, true);
  }
  void SendGamesLogin(SessionId s, const std::string& name, const std::string& token) {
    bed.Send(s, SC::Op::kLogin,
             {{0, SC::LoginOp::kGamesService}, {1, name}, {2, std::string("Nick")}, {3, token}},
             true);
  }
  // The login's answer, once its work is done.
  std::optional<ParameterTable> Answer(SessionId s) {
    bed.Drain();
    return bed.out.Take(s, SC::Ev::kLoginResult);
  }
  std::optional<ParameterTable> Login(SessionId s, const std::string& name,
                                      const std::string& password) {
    SendLogin(s, name, password);
    return Answer(s);
  }
  double Logins(const char* outcome) {
    return bed.Sample(std::string("mjserver_logins_total{outcome=\"") + outcome + "\"}");
  }

  FamilyBed bed;
  server::ConsoleState console;
  FakeSeats seats;
  FakeBetTable betTable;
  std::atomic<int> checks{0};
  server::SignInFamily signIn;
};

std::uint8_t Result(const std::optional<ParameterTable>& t) {
  return t ? t->GetByte(0).value_or(0) : 0;
}
std::uint8_t Reason(const std::optional<ParameterTable>& t) {
  return t ? t->GetByte(1).value_or(0) : 0;
}

const std::string kName = "00000001-0000-4000-8000-000000000001";

// The table refuses before any handler, in its order (place, busy, sealed), and answers only
// where the client waits: a login sent in the plain or without a sub-code gets 2/5 with its
// reason, a plain registration 1/2; busy and misplaced ones get nothing.
TEST(SignInFamily, TheTableRefusesBeforeTheHandlerAndAnswersAsTheClientExpects) {
  SignInWorld w;
  const SessionId s = w.Connect();
  const std::string password = w.Register(s, kName);
  ASSERT_FALSE(password.empty());
  struct Case {
    const char* what;
    std::uint8_t code;
    ParameterTable params;
    bool sealed;
    int event;  // the event code answered, or -1 for none
    std::uint8_t result, reason;
    const char* refusal;
  } cases[] = {
      {"login in the plain",
       SC::Op::kLogin,
       {{0, SC::LoginOp::kDevice}, {1, kName}, {2, password}},
       false,
       SC::Ev::kLoginResult,
       SC::LoginEv::kRefused,
       LoginReason::kNotSealed,
       "not_sealed"},
      {"login without a sub-code",
       SC::Op::kLogin,
       {{1, kName}},
       true,
       SC::Ev::kLoginResult,
       SC::LoginEv::kRefused,
       LoginReason::kBadRequest,
       "bad_request"},
      {"login of no kind",
       SC::Op::kLogin,
       {{0, std::uint8_t{9}}, {1, kName}, {2, password}},
       true,
       SC::Ev::kLoginResult,
       SC::LoginEv::kRefused,
       LoginReason::kBadRequest,
       "bad_request"},
      {"registration in the plain",
       SC::Op::kRegister,
       {{0, SC::RegisterOp::kRegister}, {1, kName}, {2, std::string("n")}, {3, std::int32_t{0}}},
       false,
       SC::Ev::kRegisterResult,
       SC::RegisterEv::kRefused,
       0,
       "not_sealed"},
      {"registration of another sub-code",
       SC::Op::kRegister,
       {{0, std::uint8_t{2}}},
       true,
       SC::Ev::kRegisterResult,
       SC::RegisterEv::kRefused,
       0,
       "bad_request"},
      {"registration without a sub-code", SC::Op::kRegister, {}, true, -1, 0, 0, "bad_request"},
      {"registration with a mistyped kind",
       SC::Op::kRegister,
       {{0, SC::RegisterOp::kRegister}, {1, kName}, {2, std::string("n")}, {3, std::uint8_t{0}}},
       true,
       SC::Ev::kRegisterResult,
       SC::RegisterEv::kRefused,
       0,
       "bad_request"},
      {"device login without its password",
       SC::Op::kLogin,
       {{0, SC::LoginOp::kDevice}, {1, kName}},
       true,
       SC::Ev::kLoginResult,
       SC::LoginEv::kRefused,
       LoginReason::kBadRequest,
       "bad_request"},
      {"games-service login without its token",
       SC::Op::kLogin,
       {{0, SC::LoginOp::kGamesService}, {1, std::string("g-1")}, {2, std::string("nick")}},
       true,
       SC::Ev::kLoginResult,
       SC::LoginEv::kRefused,
       LoginReason::kBadRequest,
       "bad_request"},
  };
  for (const Case& c : cases) {
    const double before = w.bed.Refusals(c.refusal);
    w.bed.Send(s, c.code, c.params, c.sealed);
    w.bed.Drain();
    EXPECT_EQ(w.bed.Refusals(c.refusal), before + 1) << c.what;
    if (c.event < 0) {
      EXPECT_EQ(w.bed.out.SentTo(s), 0u) << c.what;
      continue;
    }
    auto answer = w.bed.out.Take(s, static_cast<std::uint8_t>(c.event));
    EXPECT_EQ(Result(answer), c.result) << c.what;
    if (c.reason != 0) {
      EXPECT_EQ(Reason(answer), c.reason) << c.what;
    }
    EXPECT_FALSE(answer->Contains(2)) << c.what << ": minutes only with maintenance";
    EXPECT_EQ(w.bed.out.SentTo(s), 0u) << c.what;
  }
  EXPECT_EQ(w.Logins("not_sealed"), 1);

  // A second login while the first is worked on is busy, even in the plain: no answer.
  w.SendLogin(s, kName, password);
  w.bed.Send(s, SC::Op::kLogin, {{0, SC::LoginOp::kDevice}, {1, kName}, {2, password}}, false);
  w.bed.Send(s, SC::Op::kRegister, {{0, SC::RegisterOp::kRegister}}, true);
  EXPECT_EQ(w.bed.Refusals("busy"), 2);
  EXPECT_EQ(Result(w.Answer(s)), SC::LoginEv::kLoggedIn);
  EXPECT_EQ(w.bed.out.SentTo(s), 0u);
  // Signed in, a login is in the wrong place: refused, not answered.
  w.SendLogin(s, kName, password);
  EXPECT_EQ(w.bed.Refusals("wrong_place"), 1);
  EXPECT_EQ(w.bed.out.SentTo(s), 0u);
  EXPECT_EQ(w.bed.Logged("login while signing in"), 1u);
}

// A device login to an account live here replaces its half-alive session once the password
// holds: the old link is dropped and leaves the queue, the seat passes on (and rejoins), the
// session row stays held. A wrong password changes nothing.
TEST(SignInFamily, ADeviceLoginReplacesItsHalfAliveSessionOnceThePasswordHolds) {
  SignInWorld w;
  const SessionId old = w.Connect();
  const std::string password = w.Register(old, kName);
  ASSERT_EQ(Result(w.Login(old, kName, password)), SC::LoginEv::kLoggedIn);
  const server::AccountId id = w.bed.AccountOf(old);
  server::TableEngine::Config hand;
  hand.stake = 4;
  hand.bigStake = 9;
  w.seats.held[id] = hand;

  const SessionId guess = w.Connect("10.0.0.2");
  EXPECT_EQ(Reason(w.Login(guess, kName, std::string(64, '0'))), LoginReason::kWrongPassword);
  EXPECT_TRUE(w.bed.out.dropped.empty());

  const SessionId again = w.Connect("10.0.0.3");
  auto reply = w.Login(again, kName, password);
  ASSERT_EQ(Result(reply), SC::LoginEv::kLoggedIn);
  EXPECT_EQ(reply->GetInt(SC::LoginKey::kHandStake), 4) << "the seat passed to the new session";
  EXPECT_EQ(reply->GetInt(SC::LoginKey::kHandBigStake), 9);
  EXPECT_EQ(w.bed.sessions().Find(again)->place, server::SessionRegistry::Place::kSeated);
  EXPECT_EQ(w.bed.out.dropped, (std::vector<SessionId>{old}));
  EXPECT_EQ(w.betTable.leftQueue, (std::vector<SessionId>{old}));
  EXPECT_EQ(w.seats.left, (std::vector<server::AccountId>{id}));
  EXPECT_EQ(w.bed.sessions().SessionOf(id), again);
  EXPECT_EQ(w.bed.sessions().Find(old), nullptr);
  EXPECT_EQ(w.Logins("replaced"), 1);
  EXPECT_EQ(w.Logins("ok"), 1);
  // The old link's drop arrives: it is no one's any more, so nothing is released.
  w.signIn.Disconnected(old);
  w.bed.Drain();
  EXPECT_EQ(w.bed.store().Calls("ReleaseSession"), 0);
  EXPECT_EQ(w.bed.Logged(" left"), 0u);
}

// A games-service account lives on no one device: a login while it is live here is answered
// "already logged in" before the token is checked; two at once for one name let exactly one in.
TEST(SignInFamily, GamesServiceLoginsOfALiveAccountAreAnsweredAlreadyLoggedIn) {
  SignInWorld w;
  const SessionId a = w.Connect(), b = w.Connect("10.0.0.2");
  w.SendGamesLogin(a, "p-1", "good p-1");
  w.SendGamesLogin(b, "p-1", "good p-1");  // racing: both checked before either finishes
  const std::uint8_t first = Result(w.Answer(a)), second = Result(w.Answer(b));
  EXPECT_EQ(std::min(first, second), SC::LoginEv::kAlreadyLoggedIn) << "one is turned away";
  EXPECT_EQ(std::max(first, second), SC::LoginEv::kLoggedIn) << "one wins";
  EXPECT_EQ(w.bed.sessions().OnlineCount(), 1u);
  EXPECT_EQ(w.checks, 2);

  const SessionId c = w.Connect("10.0.0.3");
  w.SendGamesLogin(c, "p-1", "anything");
  EXPECT_EQ(Result(w.bed.out.Take(c, SC::Ev::kLoginResult)), SC::LoginEv::kAlreadyLoggedIn)
      << "answered at once";
  EXPECT_EQ(w.checks, 2) << "no token check";
  EXPECT_TRUE(w.bed.out.dropped.empty());
  EXPECT_EQ(w.Logins("already_logged_in"), 2);
  EXPECT_EQ(w.Logins("replaced"), 0);
}

// Every attempt counts when it starts; the limit is reached at exactly its count, and lifted
// when the oldest attempt leaves the window, not a millisecond before. A good login clears its
// account's count; an address's count is its own.
TEST(SignInFamily, TheLoginLimitsHoldAtTheirEdges) {
  auto config = FamilyBed::Config();
  config.loginFailuresPerAccount = 3;
  config.loginFailuresPerAddress = 5;
  config.loginFailureWindowSeconds = 60;
  SignInWorld w(config);
  const SessionId s = w.Connect();
  const std::string password = w.Register(s, kName);
  const std::int64_t start = w.bed.nowMs;
  EXPECT_EQ(Reason(w.Login(s, kName, "wrong")), LoginReason::kWrongPassword);
  w.bed.nowMs += 10;
  EXPECT_EQ(Reason(w.Login(s, kName, "wrong")), LoginReason::kWrongPassword);
  EXPECT_EQ(Result(w.Login(s, kName, password)), SC::LoginEv::kLoggedIn);  // the third: checked

  // Cleared by the good login: three more are checked on another link.
  const SessionId t = w.Connect("10.0.0.2");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Reason(w.Login(t, kName, "wrong")), LoginReason::kWrongPassword) << i;
  }
  EXPECT_EQ(Reason(w.Login(t, kName, password)), LoginReason::kTooManyFailures);
  w.bed.nowMs = start + 60'000 - 1;  // t's first attempt was at start + 10
  EXPECT_EQ(Reason(w.Login(t, kName, password)), LoginReason::kTooManyFailures);
  w.bed.nowMs = start + 10 + 60'000;
  EXPECT_EQ(Result(w.Login(t, kName, password)), SC::LoginEv::kLoggedIn);

  // The address: its fifth attempt is the last checked, whatever the names.
  const SessionId u = w.Connect("10.0.0.9");
  for (int i = 0; i < 5; ++i) {
    const std::string other = "00000009-0000-4000-8000-00000000000" + std::to_string(i);
    EXPECT_EQ(Reason(w.Login(u, other, "x")), LoginReason::kNoAccount) << i;
  }
  EXPECT_EQ(Reason(w.Login(u, "00000009-0000-4000-8000-000000000009", "x")),
            LoginReason::kTooManyFailures);
  EXPECT_EQ(w.bed.Refusals("rate_limited"), 3);
}

// A session that has not logged in is dropped at its deadline, not a step before; an address
// holds a few such sessions, and one more is dropped at once.
TEST(SignInFamily, TheSignInDeadlineAndTheSessionsAnAddressHoldsSigningIn) {
  auto config = FamilyBed::Config();
  config.signInDeadlineSeconds = 15;
  config.signInSessionsPerAddress = 2;
  SignInWorld w(config);
  const std::int64_t start = w.bed.nowMs;
  const SessionId idle = w.Connect(), user = w.Connect();
  const SessionId third = w.Connect();
  const SessionId elsewhere = w.Connect("10.0.0.2");
  EXPECT_EQ(w.bed.out.dropped, (std::vector<SessionId>{third}));
  w.signIn.Disconnected(third);  // as the transport reports the drop
  ASSERT_EQ(Result(w.Login(user, kName, w.Register(user, kName))), SC::LoginEv::kLoggedIn);

  w.signIn.Tick(start + 15'000 - 1);
  EXPECT_EQ(w.bed.out.dropped.size(), 1u);
  w.signIn.Tick(start + 15'000);
  EXPECT_EQ(w.bed.out.dropped, (std::vector<SessionId>{third, idle, elsewhere}));
  EXPECT_EQ(w.bed.Logged("no login within 15 s"), 2u);
}

// A session row is given up when its account is gone and holds no seat; a login whose claim
// may have run before a release still queued claims again behind it, and is dropped if another
// server took the account meanwhile.
TEST(SignInFamily, TheSessionRowIsReleasedAndClaimedAgainBehindAQueuedRelease) {
  SignInWorld w;
  const SessionId a = w.Connect();
  const std::string password = w.Register(a, kName);
  ASSERT_EQ(Result(w.Login(a, kName, password)), SC::LoginEv::kLoggedIn);
  const server::AccountId id = w.bed.AccountOf(a);
  const std::int64_t now = w.bed.nowSeconds;
  auto otherServerClaims = [&] {
    return *w.bed.store().inner().ClaimSession(id, "other", now, now - 120);
  };

  // Seated: the row waits for the hand's end.
  w.seats.held[id] = {};
  w.signIn.Disconnected(a);
  w.bed.Drain();
  EXPECT_EQ(w.bed.store().Calls("ReleaseSession"), 0);
  EXPECT_FALSE(otherServerClaims());
  w.seats.held.clear();
  w.signIn.Release(id);  // the hand ended
  w.bed.Drain();
  EXPECT_EQ(w.bed.store().Calls("ReleaseSession"), 1);
  EXPECT_TRUE(otherServerClaims());
  ASSERT_TRUE(w.bed.store().inner().ReleaseSession(id, "other"));

  // Logged in again while its release waits behind other work of the account: claimed again.
  for (const bool takenMeanwhile : {false, true}) {
    const SessionId b = w.Connect();
    ASSERT_EQ(Result(w.Login(b, kName, password)), SC::LoginEv::kLoggedIn);
    std::atomic<bool> open{false};
    w.bed.ctx().AccountWork(id, [&open] {
      while (!open) std::this_thread::yield();
      return [] {};
    });
    w.signIn.Disconnected(b);  // its release queues behind the held work
    const SessionId c = w.Connect();
    w.SendLogin(c, kName, password);
    for (int i = 0; i < 1000 && w.bed.sessions().SessionOf(id) != c; ++i) {
      w.bed.pool().WaitForCompletion(10);
      w.bed.pool().DrainCompletions();
    }
    ASSERT_EQ(w.bed.sessions().SessionOf(id), c);
    if (takenMeanwhile) w.bed.store().Fail("ClaimSession");
    open = true;
    w.bed.Drain();
    EXPECT_EQ(w.bed.out.Dropped(c), takenMeanwhile);
    EXPECT_EQ(w.bed.Logged("signed in on another server meanwhile"), takenMeanwhile ? 1u : 0u);
    if (!takenMeanwhile) {
      EXPECT_FALSE(otherServerClaims()) << "the row is held again after the release";
      w.signIn.Disconnected(c);
      w.bed.Drain();
    }
  }
}

// Maintenance turns a player's login away with the minutes left; the session row it claimed is
// released and the result of a hand that ended while it was away waits for the next login.
TEST(SignInFamily, MaintenanceRefusesAPlayersLoginAndKeepsItsAwayHand) {
  SignInWorld w;
  const SessionId s = w.Connect();
  const std::string password = w.Register(s, kName);
  const server::AccountId id = w.bed.store().inner().FindAccount(kName)->value().id;
  const server::AwayHand away{SC::AwayResult::kWon, 40, false};
  ASSERT_TRUE(w.bed.store().inner().PutAwayHand(id, away));
  w.console.maintenance = true;
  w.console.maintenanceAtMs = w.bed.nowMs + 3 * 60'000 - 1;
  auto refused = w.Login(s, kName, password);
  EXPECT_EQ(Reason(refused), LoginReason::kMaintenance);
  EXPECT_EQ(refused->GetInt(2), 3);
  EXPECT_EQ(w.bed.store().Calls("ReleaseSession"), 1);

  w.console.maintenance = false;
  auto reply = w.Login(s, kName, password);
  ASSERT_EQ(Result(reply), SC::LoginEv::kLoggedIn);
  EXPECT_EQ(reply->GetByte(SC::LoginKey::kAwayResult), SC::AwayResult::kWon);
  EXPECT_EQ(reply->GetInt(SC::LoginKey::kAwayCoins), 40);
}

}  // namespace
}  // namespace mj::test

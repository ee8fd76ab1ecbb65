// The login path under attack: logins to an account already online cost no password check,
// parallel guesses are counted as they start, and sessions that never log in give their slots
// back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "ServerFixture.h"
#include "net/RawEnet.h"
#include "server/accounts/DevicePasswords.h"
#include "server/accounts/LoginReason.h"
#include "server/accounts/PasswordHasher.h"

namespace mj::test {
namespace {

using SC = ServerCode;
using server::LoginReason;
using test::RawClient;

server::ServerConfig ManySignIns() {
  server::ServerConfig config = RunningServer::Config();
  config.signInSessionsPerAddress = 100;
  config.maxSessionsPerAddress = 100;
  config.maxSessions = 200;
  return config;
}

// Good device logins to a live account, all at once: each is checked and replaces the one
// before it, so the account ends with exactly one session, and none is told "already logged in".
TEST(GameServerLogin, ParallelGoodLoginsToALiveDeviceAccountLeaveItExactlyOneSession) {
  RunningServer server(ManySignIns());
  Client owner(server);
  const std::string password = owner.Register(Guid(60));
  ASSERT_EQ(owner.Login(Guid(60), password)->GetByte(0), SC::LoginEv::kLoggedIn);

  std::vector<std::unique_ptr<Client>> others;
  for (int i = 0; i < 16; ++i) others.push_back(std::make_unique<Client>(server));
  for (auto& a : others) {
    a->SendE(SC::Op::kLogin, {{0, SC::LoginOp::kDevice}, {1, Guid(60)}, {2, password}});
  }
  std::size_t loggedIn = 0;
  for (auto& a : others) {
    auto answer = a->TakeAny(SC::Ev::kLoginResult);
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->GetByte(0), SC::LoginEv::kAlreadyLoggedIn);
    if (answer->GetByte(0) == SC::LoginEv::kLoggedIn) ++loggedIn;
  }
  ASSERT_GE(loggedIn, 1u);
  EXPECT_TRUE(owner.WaitFor([&] { return owner.lost(); }));
  EXPECT_TRUE(owner.WaitFor([&] { return server.Logged("replaced by a new login") == loggedIn; }));
  std::size_t alive = 0;
  for (auto& a : others) {
    a->WaitFor([] { return false; }, 50);  // takes in the drops
    if (!a->lost()) ++alive;
  }
  EXPECT_EQ(alive, 1u + (others.size() - loggedIn)) << "the refused keep their links";
}

TEST(GameServerLogin, ParallelGuessesAreCountedAsTheyStartSoNoMoreThanTheLimitAreChecked) {
  server::ServerConfig config = ManySignIns();
  config.loginFailuresPerAccount = 5;
  RunningServer server(config);
  {
    Client owner(server);
    ASSERT_FALSE(owner.Register(Guid(61)).empty());
  }
  std::vector<std::unique_ptr<Client>> guessers;
  for (int i = 0; i < 8; ++i) guessers.push_back(std::make_unique<Client>(server));
  for (int i = 0; i < 8; ++i) {
    guessers[i]->SendE(SC::Op::kLogin, {{0, SC::LoginOp::kDevice},
                                        {1, Guid(61)},
                                        {2, std::string(64, static_cast<char>('a' + i))}});
  }
  int checked = 0, limited = 0;
  for (auto& g : guessers) {
    auto answer = g->TakeAny(SC::Ev::kLoginResult);
    ASSERT_TRUE(answer);
    const auto reason = answer->GetByte(1);
    checked += reason == LoginReason::kWrongPassword ? 1 : 0;
    limited += reason == LoginReason::kTooManyFailures ? 1 : 0;
  }
  EXPECT_EQ(checked, 5);
  EXPECT_EQ(limited, 3);
}

TEST(GameServerLogin, SessionsThatNeverLogInAreCappedPerAddressAndDroppedAtTheDeadline) {
  server::ServerConfig config = RunningServer::Config();
  config.signInSessionsPerAddress = 2;
  config.signInDeadlineSeconds = 15;
  RunningServer server(config);
  Client idle1(server), idle2(server);
  Client third(server);  // one more from the same address: dropped at once
  EXPECT_TRUE(third.WaitFor([&] { return third.lost(); }));
  EXPECT_FALSE(idle1.lost());
  server.Advance(15000);
  EXPECT_TRUE(idle1.WaitFor([&] { return idle1.lost(); }));
  EXPECT_TRUE(idle2.WaitFor([&] { return idle2.lost(); }));
  // Their slots are back: a good client signs in.
  Client good(server);
  EXPECT_TRUE(good.SignIn(Guid(62)));
  EXPECT_EQ(server.Logged("no login within 15 s"), 2u);
}

// The slots filled as an attacker would: 8 handshaken sessions from each of 64 addresses, none
// of which logs in. Each address keeps only a few of them, so a good client finds room at once,
// and at the sign-in deadline the rest go too.
TEST(GameServerLogin, FiveHundredTwelveIdleSessionsFromSixtyFourAddressesLeaveRoomForAGoodClient) {
  RunningServer server;  // 512 sessions, 8 an address, 4 an address signing in, 15 s deadline
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int a = 0; a < 64; ++a) {
    const std::string from = "127.0.1." + std::to_string(a + 1);
    for (int i = 0; i < 8; ++i) {
      idle.push_back(std::make_unique<RawClient>(server.Port(), from.c_str()));
    }
  }
  auto pump = [&] {
    for (auto& r : idle) {
      r->Service();
      if (r->connected && !r->disconnected && !r->handshakeStarted) {
        r->StartHandshake(server.key().publicKey());
      }
      if (r->handshakeStarted && !r->channel) r->Finish();
    }
  };
  auto dropped = [&] {
    return std::count_if(idle.begin(), idle.end(), [](auto& r) { return r->disconnected; });
  };
  // Four of each address's eight are dropped as they arrive; the rest stay, handshaken.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (dropped() < 64 * 4 && std::chrono::steady_clock::now() < until) pump();
  EXPECT_EQ(dropped(), 64 * 4);
  EXPECT_EQ(server.Logged("sessions signing in"), 64u * 4);
  const auto held = std::count_if(idle.begin(), idle.end(),
                                  [](auto& r) { return r->channel && !r->disconnected; });
  EXPECT_EQ(held, 64 * 4);

  Client good(server);
  EXPECT_TRUE(good.SignIn(Guid(63)));

  server.Advance(15000);
  const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < gone && dropped() < 64 * 8) pump();
  EXPECT_EQ(dropped(), 64 * 8) << "the sign-in deadline drops every idle session";
  EXPECT_FALSE(good.lost()) << "the signed-in client stays";
}

}  // namespace
}  // namespace mj::test

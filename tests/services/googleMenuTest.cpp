/*
 * Checks the sign-in flow of googleMenu, first against a scripted games service and then against
 * LocalGamesService. The outcome lives in fields shared by all tests, so the fixture resets them
 * before and after each one and installs a service together with the world's dispatcher. SignIn()
 * hands the service a callback, Answer() fires it, and the answer shows in the fields once
 * run.Step() has played a frame. Tests therefore keep the order SignIn, Answer, Step, then read.
 * The local service answers by itself, so its test leaves Answer out.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "identity/IdToken.h"
#include "services/IGamesService.h"
#include "services/LocalGamesService.h"
#include "services/googleMenu.h"
#include "support/LogCapture.h"

namespace mj {
namespace {

// A games service whose answers the test gives.
class ScriptedGamesService : public IGamesService {
 public:
  void InitializeInstance(const GamesClientConfiguration& c) override {
    config = c;
    calls.push_back("initialise");
  }
  void Activate() override { calls.push_back("activate"); }
  bool HasLocalUser() const override { return localUser; }
  void Authenticate(std::function<void(bool)> done) override {
    calls.push_back("authenticate");
    // The callback is kept instead of being called, so a test decides when the answer comes and
    // can leave several attempts waiting at once.
    pending.push_back(std::move(done));
  }
  std::string LocalUserName() const override { return name; }
  std::string LocalUserId() const override { return id; }
  std::optional<std::string> GetIdToken() const override {
    // The throw comes before the token is looked at, so this flag wins whatever the token holds.
    if (tokenThrows) throw std::runtime_error("token unavailable");
    return token;
  }
  bool IsAuthenticated() const override { return false; }
  void SignOut() override {}

  // Answers the oldest authentication still waiting.
  void Answer(bool success) {
    // A fatal assertion leaves only this function: the calling test is marked failed but runs on.
    ASSERT_FALSE(pending.empty());
    // The callback is taken out of the list before it runs, so one that starts another
    // authentication can append to the list without disturbing this call.
    auto done = std::move(pending.front());
    pending.erase(pending.begin());
    done(success);
  }

  GamesClientConfiguration config;
  std::vector<std::string> calls;
  std::vector<std::function<void(bool)>> pending;
  // The defaults from here on describe a player whose sign-in succeeds; a test changes just the
  // value it is about.
  bool localUser = true;
  std::string name = "小明";
  std::string id = "g-1";
  std::optional<std::string> token = "token-1";
  bool tokenThrows = false;
};

class GoogleMenuTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the dispatcher handed over here already
  // exists.
  GoogleMenuTest() {
    googleMenu::Reset();
    googleMenu::InstallPlugin(service, &run.world().dispatcher());
  }
  // The reset runs before the members are destroyed, while the dispatcher and the service are
  // still there.
  ~GoogleMenuTest() override { googleMenu::Reset(); }

  HeadlessRunner run;
  std::shared_ptr<ScriptedGamesService> service = std::make_shared<ScriptedGamesService>();
};

TEST_F(GoogleMenuTest, SignInConfiguresAuthenticatesAndActsOnTheAnswerInTheNextFrame) {
  googleMenu::SignIn();
  // Comparing the whole list fixes the order and also catches a call made twice.
  EXPECT_EQ(service->calls, (std::vector<std::string>{"initialise", "activate", "authenticate"}));
  EXPECT_TRUE(service->config.savedGames);
  EXPECT_TRUE(service->config.requestServerAuthCode);
  EXPECT_FALSE(service->config.forceRefresh);
  EXPECT_TRUE(service->config.requestIdToken);
  EXPECT_TRUE(service->config.requestEmail);

  service->Answer(true);
  EXPECT_FALSE(googleMenu::m_SignOK);  // not before the main thread's next frame
  run.Step();
  EXPECT_TRUE(googleMenu::m_SignOK);
  EXPECT_EQ(googleMenu::m_SignErr, 0);
  EXPECT_EQ(googleMenu::m_Account, "g-1");
  EXPECT_EQ(googleMenu::m_nickName, "小明");
  EXPECT_EQ(googleMenu::m_Token, "token-1");

  // A later sign-in overwrites all three.
  service->id = "g-2";
  service->name = "阿華";
  service->token = "token-2";
  googleMenu::SignIn();
  // The success of the first sign-in is cleared by SignIn() itself, before any answer to the
  // second.
  EXPECT_FALSE(googleMenu::m_SignOK);
  service->Answer(true);
  run.Step();
  EXPECT_TRUE(googleMenu::m_SignOK);
  EXPECT_EQ(googleMenu::m_Account, "g-2");
  EXPECT_EQ(googleMenu::m_nickName, "阿華");
  EXPECT_EQ(googleMenu::m_Token, "token-2");
}

TEST_F(GoogleMenuTest, ARetryAfterAFailureStartsClearAndAStaleAnswerIsIgnored) {
  googleMenu::SignIn();
  service->Answer(false);
  run.Step();
  EXPECT_EQ(googleMenu::m_SignErr, 1);
  EXPECT_FALSE(googleMenu::m_SignOK);

  googleMenu::SignIn();
  EXPECT_EQ(googleMenu::m_SignErr, 0);  // the stale failure is not reported again
  EXPECT_FALSE(googleMenu::m_SignOK);

  // Two attempts wait; the first one's late refusal must not fail the second.
  googleMenu::SignIn();
  // The list holds the second and third attempts here, oldest first. This refusal goes to the
  // second, which the third has replaced, so the error stays 0; the next answer reaches the third
  // and succeeds.
  service->Answer(false);
  run.Step();
  EXPECT_EQ(googleMenu::m_SignErr, 0);
  service->Answer(true);
  run.Step();
  EXPECT_TRUE(googleMenu::m_SignOK);
  EXPECT_EQ(googleMenu::m_SignErr, 0);
}

TEST_F(GoogleMenuTest, WithoutATokenTheSignInFails) {
  struct Case {
    const char* name;
    // Gets a service with the default answers and spoils one of them.
    std::function<void(ScriptedGamesService&)> arrange;
  };
  const std::vector<Case> cases = {
      {"no token", [](ScriptedGamesService& s) { s.token.reset(); }},
      {"empty token", [](ScriptedGamesService& s) { s.token = ""; }},
      {"reading the token fails", [](ScriptedGamesService& s) { s.tokenThrows = true; }},
  };
  // Each round assigns new contents to the same service object, so the installed plugin stays
  // valid while recorded calls, waiting callbacks and changed answers from the round before are
  // gone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *service = ScriptedGamesService();
    c.arrange(*service);
    googleMenu::SignIn();
    // The service reports success here, so the failure checked below can come only from the token.
    service->Answer(true);
    run.Step();
    EXPECT_FALSE(googleMenu::m_SignOK);
    EXPECT_EQ(googleMenu::m_SignErr, 1);
    EXPECT_EQ(googleMenu::m_Token, "");
  }

  // No local user, or no service at all: nothing is asked, and the sign-in fails at once.
  *service = ScriptedGamesService();
  service->localUser = false;
  googleMenu::SignIn();
  // The list stops before "authenticate", and no frame is played before the error is read: this
  // failure does not pass through the dispatcher.
  EXPECT_EQ(service->calls, (std::vector<std::string>{"initialise", "activate"}));
  EXPECT_EQ(googleMenu::m_SignErr, 1);
  googleMenu::InstallPlugin(nullptr, nullptr);
  googleMenu::SignIn();
  run.Step();
  EXPECT_FALSE(googleMenu::m_SignOK);
  EXPECT_EQ(googleMenu::m_SignErr, 1);
  EXPECT_FALSE(googleMenu::isAuthenticated());
}

// The local games service end to end: its token verifies at a server that knows only the public
// key, and the token never reaches the log.
TEST_F(GoogleMenuTest, TheLocalServiceIssuesATokenTheServerCanVerifyAndNeverLogs) {
  AppSettings settings;
  settings.gamesPlayerId = "local-7";
  settings.gamesDisplayName = "小華";
  settings.gamesTokenSigningKey = std::string(64, '3');
  settings.gamesTokenAudience = "mahjong13-test";
  settings.gamesTokenLifetimeSeconds = 300;
  // A fixed clock makes the expiry exact. Being constexpr, the value can be read in the lambdas
  // below without a capture.
  constexpr std::int64_t kNow = 1'750'000'000;
  auto local = std::make_shared<LocalGamesService>(LocalGamesService::FromSettings(settings),
                                                   [] { return kNow; });
  googleMenu::InstallPlugin(local, &run.world().dispatcher());

  // The capture must be in place before SignIn(), or lines written during the sign-in would be
  // missed.
  test::LogCapture log;
  googleMenu::SignIn();
  run.Step();
  ASSERT_TRUE(googleMenu::m_SignOK);
  EXPECT_TRUE(googleMenu::isAuthenticated());
  EXPECT_EQ(googleMenu::m_Account, "local-7");
  EXPECT_EQ(googleMenu::m_nickName, "小華");

  const IdToken::PublicKey key =
      IdToken::PublicKeyOf(*IdToken::SeedFromHex(settings.gamesTokenSigningKey));
  // The token is issued at kNow for 300 seconds, so kNow + 299 is one second before its expiry.
  const auto claims =
      IdToken::Verify(googleMenu::m_Token, key, "mahjong13-test", kNow + 299, "local-7");
  ASSERT_TRUE(claims) << ToString(claims.error());
  EXPECT_EQ(claims->displayName, "小華");
  EXPECT_EQ(claims->expiresAt, kNow + 300);

  EXPECT_TRUE(log.Has("Games-service sign-in: local-7"));
  // Mentions() looks for a part of a line, where Has() wants the whole line. An empty text would
  // be found in every line, so these checks need the token that the successful sign-in left. The
  // second one looks for the first 16 characters, to catch a shortened token too.
  EXPECT_FALSE(log.Mentions(googleMenu::m_Token));
  EXPECT_FALSE(log.Mentions(googleMenu::m_Token.substr(0, 16)));

  googleMenu::SignOut();
  EXPECT_FALSE(googleMenu::isAuthenticated());
  EXPECT_EQ(googleMenu::m_Account, "local-7");  // the fields keep their values

  // Configured to refuse: the failure code arrives.
  settings.gamesFailSignIn = true;
  // The settings are read again after the flag is set, and a new service is installed in place of
  // the signed-in one.
  googleMenu::InstallPlugin(std::make_shared<LocalGamesService>(
                                LocalGamesService::FromSettings(settings), [] { return kNow; }),
                            &run.world().dispatcher());
  googleMenu::SignIn();
  run.Step();
  EXPECT_EQ(googleMenu::m_SignErr, 1);
  EXPECT_FALSE(googleMenu::m_SignOK);
  EXPECT_FALSE(googleMenu::isAuthenticated());
}

}  // namespace
}  // namespace mj

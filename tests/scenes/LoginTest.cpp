/*
 * Runs the sign-in scene from a tap on an account button to the hand-over to the next scene,
 * against a local web server for the version document and a scripted game server. The path is
 * version document, link, registration if the device account has no password, login, then the
 * scene change through an interstitial. m_Status tells which stage the sign-in is in and zu_Status
 * the step within the exchange with the server, so the tests wait on these two. A test sets its
 * settings before Boot() and has its document served before the click that starts a sign-in.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/AdsIntMode.h"
#include "app/GameDataManager.h"
#include "app/SceneManager.h"
#include "engine/Button.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "net/KeyPair.h"
#include "scenes/Login.h"
#include "scenes/LoginContent.h"
#include "scenes/SceneFlowFixture.h"
#include "services/HouseAdNetwork.h"
#include "services/IGamesService.h"
#include "services/googleMenu.h"
#include "support/LocalWeb.h"
#include "support/ScriptedServer.h"

namespace mj {
namespace {

using GDM = GameDataManager;
using test::ExpectedOperation;
using test::LocalWebHost;
using test::ScriptedServer;
using test::ServerScript;
using test::SilentWebHost;

constexpr const char* kVerPath = "/mahjong/ver.json";
// Frames the scripted server waits for the client. The frames here take no time and come as fast
// as the loop runs, so the waits are bounded by the wall-clock limit of the frame loop instead.
constexpr int kPatient = 10'000'000;

// A games service that answers the sign-in at once, as configured.
struct ScriptedGamesService : IGamesService {
  explicit ScriptedGamesService(bool succeed) : succeed_(succeed) {}
  void InitializeInstance(const GamesClientConfiguration&) override {}
  void Activate() override {}
  bool HasLocalUser() const override { return true; }
  void Authenticate(std::function<void(bool)> done) override { done(succeed_); }
  std::string LocalUserName() const override { return "小明"; }
  std::string LocalUserId() const override { return "g-1234"; }
  std::optional<std::string> GetIdToken() const override { return "id-token"; }
  bool IsAuthenticated() const override { return succeed_; }
  void SignOut() override {}
  bool succeed_;
};

std::string Endpoint(const std::string& ip, int port) {
  return R"({"ip":")" + ip + R"(","port":)" + std::to_string(port) + "}";
}
// `endpoints` is the ready text between the brackets, several of them joined by commas. `extra`
// follows the closing bracket and has to bring its own leading comma.
std::string VersionDoc(int ver, int stage, const std::string& endpoints,
                       const std::string& extra = "") {
  return R"({"ver":)" + std::to_string(ver) + R"(,"stage":)" + std::to_string(stage) +
         R"(,"mes":"","ip_port":[)" + endpoints + "]" + extra + "}";
}

// The reply to a good login: key 0 holds 4, then come score, nickname, gold coins, red gems,
// second bonus and video reward in keys 1 to 6. Key 7, the interstitial mode, is left out unless
// given, so both forms of the reply can be tested.
ParameterTable LoggedIn(std::optional<std::int32_t> mode = std::nullopt) {
  ParameterTable t{{0, std::uint8_t{4}},  {1, std::int32_t{5000}}, {2, std::string("阿華")},
                   {3, std::int32_t{12}}, {4, std::int32_t{3}},    {5, std::int32_t{60}},
                   {6, std::int32_t{200}}};
  if (mode) t.Set(7, *mode);
  return t;
}

// Operation 1: the registration of this device's account under a guest name.
ExpectedOperation Registration(std::string account) {
  // The check returns nothing for a match and the reason otherwise. A guest name is "guest" with 1
  // to 8 more characters, which gives the sizes 6 to 13.
  return ExpectedOperation(
      1, 1,
      [account](const ParameterTable& p) -> std::optional<std::string> {
        const auto name = p.GetString(2);
        if (p.GetString(1) != account) return "key 1 is not the device account";
        if (!name || name->rfind("guest", 0) != 0 || name->size() < 6 || name->size() > 13) {
          return "key 2 is no guest name";
        }
        if (p.GetInt(3) != 0) return "key 3 is not account kind 0";
        return std::nullopt;
      },
      "a registration of " + account);
}
// Operation 2 with exactly these keys.
ExpectedOperation LoginWith(ParameterTable want) {
  // The sub-code is read from key 0 of the wanted table, so that key must be there as a byte.
  // Whole tables are compared, so an additional key fails as much as a wrong one.
  return ExpectedOperation(
      2, *want.GetByte(0),
      [want](const ParameterTable& p) -> std::optional<std::string> {
        if (p == want) return std::nullopt;
        return std::string("other login keys");
      },
      "a login");
}

class LoginTest : public test::SceneFlowFixture {
 protected:
  // The pinned public key belongs to the key pair that Server() gives its servers, so the
  // handshake succeeds unless a test replaces it. Version 7 is what the served documents are
  // measured against.
  LoginTest() {
    googleMenu::Reset();
    settings.webHost = web.Base();
    settings.serverPublicKey = KeyPair::ToHex(key.publicKey());
    settings.operatorTapCount = 3;
    settings.installedVersionCode = 7;
  }
  ~LoginTest() override { googleMenu::Reset(); }

  // A launch: the start scene hands over to the sign-in scene.
  void Boot() {
    // Settings are read here, so changes to them belong before Boot(). The ad network has to exist
    // before the builder is registered, because the builder is handed a plain pointer to it.
    ads = std::make_unique<HouseAdNetwork>(world(), HouseAdNetwork::FromSettings(settings));
    Register("Login", LoginContent::Builder(settings, service, ads.get()));
    RegisterLoadingLobby();
    Launch();
    run.Step();
    // The scene object exists only after a frame has run, so it is looked up after the step.
    login = world().FindObjectOfType<Login>();
    ASSERT_NE(login, nullptr);
    scene = world().Find("Login");
  }
  // The next launch of the app: same data directory and preferences, fresh process state.
  void Relaunch() {
    // The old scene goes first, then the static values and the plugin, and Boot() builds anew.
    // Pointers taken from `login` or `scene` earlier are no longer valid afterwards; Boot() sets
    // both members again.
    run.Restart();
    Reset();
    RegisterMarkers();
    googleMenu::Reset();
    Boot();
  }
  // A game server playing script, named by the version document as the last endpoint.
  std::unique_ptr<ScriptedServer> Server(ServerScript script, const std::string& before = "") {
    // The port is known only once the server exists, so the version document is written after it.
    // `before` holds endpoints to list ahead of this one and must end in a comma. Call it before
    // the click, since it also replaces the document served so far.
    ServerHostSettings s;
    s.keyPair = key;
    auto server = std::make_unique<ScriptedServer>(std::move(script), s);
    server->SetConnectLimit(kPatient);
    web.Serve(kVerPath, VersionDoc(7, 0, before + Endpoint("127.0.0.1", server->Port())));
    return server;
  }

  void Click(const char* name) {
    Button* b = scene->FindComponentIn<Button>(name);
    ASSERT_NE(b, nullptr) << name;
    // Calls the button directly, without a tap on the screen.
    b->Click();
  }
  std::string Text() const { return login->m_message->text(); }
  bool OkShown() const { return login->m_okBtn->activeSelf(); }
  // The states in which the sign-in rests: ended with a message, asking for an update, or idle.
  // Waits for success often include this, so that a failed sign-in ends them early with its text.
  bool Stopped() const {
    return login->m_Status == Login::_LOGIN_END || login->m_Status == Login::_NEWVERSION ||
           login->m_Status == Login::_LOGIN_NULL;
  }
  // The stage alone is not enough: the step goes back to 0 when the exchange with the server is
  // over, and a refusal leaves the stage as well.
  bool HandedOver() const { return login->m_Status == Login::_ZU_STAGE && login->zu_Status == 0; }
  // Frames, with the server's, until pred holds.
  bool Until(const std::function<bool()>& pred, ScriptedServer* server = nullptr) {
    // Pass the server whenever the client needs an answer from it; without one only the client
    // moves, which holds the sign-in at the point before the reply.
    return StepUntilAnswered(pred, [server] {
      if (server != nullptr) server->Step();
    });
  }

  // Shared by the settings and the servers of one test, so a relaunch still meets the key it
  // expects.
  KeyPair key = KeyPair::Generate();
  LocalWebHost web;
  std::unique_ptr<HouseAdNetwork> ads;
  Login* login = nullptr;
  SceneObject* scene = nullptr;
};

TEST_F(LoginTest, AFirstLaunchRegistersOnceAndTheNextLogsInWithTheStoredPassword) {
  settings.adsFailLoad = true;  // the scene changes at once
  Boot();
  EXPECT_FALSE(login->m_loginDialog->activeSelf());
  // The login reply below has no key 7; this value must survive it.
  GDM::g_AdsInterstitialMode = AdsIntMode::DOUBLE;
  const std::string account = GDM::deviceAccount.account;
  ServerScript script;
  script.Expect(Registration(account), kPatient)
      .Send(1, {{0, std::uint8_t{1}}, {1, std::string("pw-31")}})
      .Expect(LoginWith({{0, std::uint8_t{1}}, {1, account}, {2, std::string("pw-31")}}), kPatient)
      .Send(2, LoggedIn());  // without key 7
  // The first endpoint is nobody's: the last one is used.
  auto server = Server(std::move(script), Endpoint("127.0.0.1", 9) + ",");

  Click(LoginContent::kDeviceBtn);
  EXPECT_TRUE(login->m_loginDialog->activeSelf());
  EXPECT_EQ(Text(), "連接伺服器:0");
  // Waits without stepping the server, so the text that follows is seen before anything is
  // answered.
  ASSERT_TRUE(Until([&] {
    return login->m_Status != Login::_LOGIN_WEB && login->m_Status != Login::_LOGIN_VER;
  }));
  EXPECT_EQ(Text(), "與伺服器連線:3");
  // Proves the choice of endpoint: the document lists port 9 first and this server last.
  EXPECT_EQ(login->m_ServerPort, server->Port());
  ASSERT_TRUE(Until([&] { return HandedOver() || Stopped(); }, server.get())) << Text();
  EXPECT_TRUE(server->Done());
  // One registration and one login: the new password is used on the same link without a second
  // tap.
  ASSERT_EQ(server->Received().size(), 2u);
  EXPECT_TRUE(server->Received()[0].encrypted);
  EXPECT_TRUE(server->Received()[1].encrypted);
  EXPECT_EQ(GDM::g_score, 5000);
  EXPECT_EQ(GDM::g_NickName, "阿華");
  EXPECT_EQ(GDM::g_goldcoin, 12);
  EXPECT_EQ(GDM::g_rgem, 3);
  EXPECT_EQ(GDM::g_SecBonus, 60);
  EXPECT_EQ(GDM::g_AdScore, 200);
  EXPECT_EQ(GDM::g_AdsInterstitialMode, AdsIntMode::DOUBLE);
  EXPECT_EQ(login->m_gotoScene(), Scenes::Lobby);
  ASSERT_TRUE(Until([&] { return IsOpen("Lobby"); }, server.get()));
  EXPECT_TRUE(service.ServerConnect());  // the link goes on to the lobby

  Relaunch();
  EXPECT_EQ(GDM::deviceAccount.account, account);
  EXPECT_EQ(GDM::deviceAccount.Password, "pw-31");  // read back from account.dat
  ServerScript again;
  // The relaunched app goes straight to operation 2, and key 7 = 2 now sets the mode to FULL.
  again.Expect(LoginWith({{0, std::uint8_t{1}}, {1, account}, {2, std::string("pw-31")}}), kPatient)
      .Send(2, LoggedIn(2));
  server = Server(std::move(again));
  Click(LoginContent::kDeviceBtn);
  ASSERT_TRUE(Until([&] { return login->m_Status == Login::_ZU_STAGE; }));
  EXPECT_EQ(Text(), "與伺服器連線:4");
  ASSERT_TRUE(Until([&] { return HandedOver() || Stopped(); }, server.get())) << Text();
  EXPECT_TRUE(server->Done());
  EXPECT_EQ(GDM::g_AdsInterstitialMode, AdsIntMode::FULL);
}

TEST_F(LoginTest, AVersionDocumentThatNeverComesIsAskedForSevenTimesFourSecondsApart) {
  SilentWebHost silent;
  settings.webHost = silent.Base();
  Boot();
  Click(LoginContent::kDeviceBtn);
  std::vector<std::string> texts{Text()};
  std::vector<int> frameOfText{0};
  // Half-second frames; each change of the text is noted with its frame, so the differences below
  // measure the time between attempts. The limit of 200 frames ends the loop if the sign-in never
  // gives up.
  for (int frame = 1; frame <= 200 && login->m_Status != Login::_LOGIN_END; ++frame) {
    run.Step(0.5f);
    if (Text() != texts.back()) {
      texts.push_back(Text());
      frameOfText.push_back(frame);
    }
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"連接伺服器:0", "連接伺服器:1", "連接伺服器:2",
                                             "連接伺服器:3", "連接伺服器:4", "連接伺服器:5",
                                             "連接伺服器:6", "無法連上伺服器"}));
  // Each fetch has 4 s (8 frames) and its start frame; the seventh is given up at once.
  for (std::size_t i = 2; i + 1 < frameOfText.size(); ++i) {
    // 4 s at 0.5 s a frame is 8 frames, and with the start frame 9. The first text change is left
    // out because it counts from the click, and the last because it is checked on its own.
    EXPECT_EQ(frameOfText[i] - frameOfText[i - 1], 9) << texts[i];
  }
  EXPECT_EQ(frameOfText.back() - frameOfText[frameOfText.size() - 2], 2);
  EXPECT_TRUE(OkShown());
  // The counter is back at 0, so another tap gets its full number of attempts.
  EXPECT_EQ(login->getServerCnt, 0);

  Click(LoginContent::kOkBtn);
  EXPECT_FALSE(login->m_loginDialog->activeSelf());
}

TEST_F(LoginTest, TheVersionDocumentDecidesWhetherTheSignInGoesOn) {
  Boot();
  struct Case {
    const char* name;
    int status;
    std::string body;  // served with a byte-order mark
    std::string text;
    std::int32_t state;
    bool ok;
  };
  const std::string here = Endpoint("127.0.0.1", 4000);
  // The installed version is 7, so 8 asks for an update and 7 goes on to the stage. Version 1 with
  // stage 2 shows that a closed service is announced to a newer app too. An unknown stage stops
  // without a message: the first text stays and no button appears.
  const std::vector<Case> cases = {
      {"an error status", 503, VersionDoc(7, 0, here), "無法連上伺服器", Login::_LOGIN_END, true},
      {"an empty body", 200, "", "無法連上伺服器", Login::_LOGIN_END, true},
      {"not JSON", 200, "{\"ver\":", "無法連上伺服器", Login::_LOGIN_END, true},
      {"no stage", 200, R"({"ver":7,"ip_port":[]})", "無法連上伺服器", Login::_LOGIN_END, true},
      {"no ip_port", 200, R"({"ver":7,"stage":0})", "無法連上伺服器", Login::_LOGIN_END, true},
      {"a host that is no host", 200, VersionDoc(7, 0, Endpoint("a b:1", 4000)), "無法連上伺服器",
       Login::_LOGIN_END, true},
      {"a port past 65535", 200, VersionDoc(7, 0, Endpoint("127.0.0.1", 70000)), "無法連上伺服器",
       Login::_LOGIN_END, true},
      {"a newer version", 200, VersionDoc(8, 0, here), "有新的版本，請更新。", Login::_NEWVERSION,
       true},
      {"this version, maintenance", 200, VersionDoc(7, 1, here), "伺服器維修中,請30分鐘後再試。",
       Login::_LOGIN_END, true},
      {"closed with a message", 200,
       R"({"ver":1,"stage":2,"mes":"停止營運","ip_port":[)" + here + "]}", "停止營運",
       Login::_LOGIN_END, true},
      {"an unknown stage", 200, VersionDoc(7, 3, here), "連接伺服器:0", Login::_LOGIN_NULL, false},
  };
  for (const Case& c : cases) {
    web.Serve(kVerPath, c.body, c.status);
    // Each case starts from the idle state and not from the end state of the one before.
    login->m_Status = Login::_LOGIN_NULL;
    Click(LoginContent::kDeviceBtn);
    ASSERT_TRUE(Until([&] { return Stopped(); })) << c.name;
    EXPECT_EQ(Text(), c.text) << c.name;
    EXPECT_EQ(login->m_Status, c.state) << c.name;
    EXPECT_EQ(OkShown(), c.ok) << c.name;
    // None of these documents may lead to a connection, even where the endpoint itself is well
    // formed.
    EXPECT_FALSE(service.Peer().present) << c.name;
  }
  // The notice's button opens the store and the notice stays.
  web.Serve(kVerPath, VersionDoc(8, 0, here));
  Click(LoginContent::kDeviceBtn);
  ASSERT_TRUE(Until([&] { return login->m_Status == Login::_NEWVERSION; }));
  Click(LoginContent::kOkBtn);
  EXPECT_EQ(run.backend().openedUrls(),
            std::vector<std::string>{"market://details?id=vorn.game.pelkor2"});
  EXPECT_TRUE(login->m_loginDialog->activeSelf());
}

// A resting or closed service shows its notice whatever placeholder it names as its address.
TEST_F(LoginTest, TheStageIsReadBeforeTheEndpoint) {
  Boot();
  // Neither "-" nor an empty host is an address to connect to. Were the endpoint checked first, a
  // rejected one would put the failure text in place of the notice.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {VersionDoc(7, 1, Endpoint("-", 0)), "伺服器維修中,請30分鐘後再試。"},
      {R"({"ver":1,"stage":2,"mes":"停止營運","ip_port":[)" + Endpoint("", 0) + "]}", "停止營運"},
  };
  for (const auto& [body, text] : cases) {
    web.Serve(kVerPath, body);
    login->m_Status = Login::_LOGIN_NULL;
    Click(LoginContent::kDeviceBtn);
    ASSERT_TRUE(Until([&] { return Stopped(); })) << text;
    EXPECT_EQ(Text(), text);
    EXPECT_EQ(login->m_Status, Login::_LOGIN_END);
    EXPECT_FALSE(service.Peer().present);
  }
}

TEST_F(LoginTest, EveryRefusalEndsInItsMessageWithNothingSentAgain) {
  struct Case {
    const char* name;
    bool registered;  // the device account has a password already
    ParameterTable reply;
    std::uint8_t replyCode;
    std::string text;
  };
  // Key 1 carries the reason as a byte and key 2 the minutes as a 32-bit number; without minutes
  // the key is left out.
  const auto refusal = [](std::uint8_t reason, std::optional<std::int32_t> minutes) {
    ParameterTable t{{0, std::uint8_t{5}}, {1, reason}};
    if (minutes) t.Set(2, *minutes);
    return t;
  };
  const std::vector<Case> cases = {
      {"registration refused", false, {{0, std::uint8_t{2}}}, 1, "註冊帳號錯誤"},
      {"maintenance while the registration is pending", false, refusal(7, 30), 2,
       "伺服器維護中，請30分鐘後再試。"},
      {"maintenance without an end", true, refusal(7, 0), 2, "伺服器維護中，請稍後再試。"},
      {"logged in elsewhere", true, {{0, std::uint8_t{3}}}, 2, "重復登入，請再試一次"},
      {"server full", true, refusal(6, std::nullopt), 2, "伺服器已滿，請稍後再試。"},
      {"another refusal", true, refusal(9, std::nullopt), 2, "登入失敗，錯誤碼:9"},
  };
  Boot();
  for (const Case& c : cases) {
    // The password decides the first operation: an empty one leads to a registration, code 1, and
    // a stored one to a login, code 2. The script's Expect follows the same flag.
    GDM::deviceAccount.Password = c.registered ? "pw" : "";
    ServerScript script;
    script.Expect(ExpectedOperation::Code(c.registered ? 2 : 1), kPatient)
        .Send(c.replyCode, c.reply)
        .Wait(30);
    auto server = Server(std::move(script));
    Click(LoginContent::kDeviceBtn);
    ASSERT_TRUE(Until([&] { return server->Done() || server->Failed(); }, server.get())) << c.name;
    EXPECT_TRUE(server->Done()) << c.name;  // the wait saw no second operation
    EXPECT_EQ(Text(), c.text) << c.name;
    EXPECT_EQ(login->m_Status, Login::_LOGIN_END) << c.name;
    EXPECT_EQ(login->zu_Status, 0) << c.name;
    EXPECT_TRUE(OkShown()) << c.name;
    // Closes the message, so the next case starts its sign-in from the same scene.
    Click(LoginContent::kOkBtn);
  }
}

// A refusal cut short, or one without what its message needs, ends nothing: the sign-in waits.
TEST_F(LoginTest, ARefusalCutShortLeavesTheSignInWaiting) {
  const std::pair<const char*, ParameterTable> cases[] = {
      {"no reason", {{0, std::uint8_t{5}}}},
      {"a reason as a number", {{0, std::uint8_t{5}}, {1, std::int32_t{6}}}},
      {"minutes as a byte", {{0, std::uint8_t{5}}, {1, std::uint8_t{6}}, {2, std::uint8_t{3}}}},
      {"maintenance without its minutes", {{0, std::uint8_t{5}}, {1, std::uint8_t{7}}}},
  };
  for (const auto& [name, refusal] : cases) {
    SCOPED_TRACE(name);
    // The sign-in is left waiting by each case, so the next one needs a fresh launch; the password
    // is set after it because the relaunch resets the account.
    Relaunch();
    GDM::deviceAccount.Password = "pw";
    ServerScript script;
    script.Expect(ExpectedOperation::Code(2), kPatient).Send(2, refusal).Wait(20);
    auto server = Server(std::move(script));
    Click(LoginContent::kDeviceBtn);
    ASSERT_TRUE(Until([&] { return server->Done() || server->Failed(); }, server.get()));
    // The login is still pending, with no message and no button, although the server has played
    // its script to the end.
    EXPECT_EQ(login->zu_Status, Login::_ZU_WAIT_LOGIN);
    EXPECT_EQ(login->m_Status, Login::_ZU_STAGE);
    EXPECT_FALSE(OkShown());
  }
}

TEST_F(LoginTest, ALinkLostDuringTheSignInEndsItWithoutSendingTwice) {
  Boot();
  GDM::deviceAccount.Password = "pw";
  ServerScript script;
  script.Expect(ExpectedOperation::Code(2), kPatient).Drop();
  auto server = Server(std::move(script));
  Click(LoginContent::kDeviceBtn);
  ASSERT_TRUE(Until([&] { return Stopped(); }, server.get()));
  EXPECT_EQ(Text(), "與伺服器斷線:0");
  // The client runs first and the server after it, so that a login sent again would be on its way
  // by the time the server looks for it.
  run.Steps(30);
  for (int i = 0; i < 30; ++i) server->Step();
  EXPECT_EQ(server->Received().size(), 1u);
  EXPECT_EQ(login->m_Status, Login::_LOGIN_END);
}

TEST_F(LoginTest, AServerWithoutThePinnedKeyGetsNothing) {
  // Another key than the server's, set before Boot() hands the settings to the scene. The short
  // handshake limit keeps the wait for the failure brief.
  settings.serverPublicKey = KeyPair::ToHex(KeyPair::Generate().publicKey());
  settings.handshakeTimeoutMs = 300;
  Boot();
  GDM::deviceAccount.Password = "pw";
  auto server = Server(ServerScript{});
  server->SetFailureHandler([](const std::string&) {});  // no client ever gets through
  Click(LoginContent::kDeviceBtn);
  ASSERT_TRUE(Until([&] { return Stopped(); }, server.get()));
  EXPECT_EQ(Text(), "與伺服器斷線:0");
  // The account and its password are only sent after the server has proved its key, so nothing at
  // all may have arrived.
  EXPECT_TRUE(server->Received().empty());
}

TEST_F(LoginTest, AnUnaskedRegistrationResultLeavesTheStoredPasswordAlone) {
  settings.adsFailLoad = true;
  Boot();
  GDM::deviceAccount.Password = "pw";
  ServerScript script;
  // The client logs in with its stored password and then gets a registration result it never asked
  // for. The login reply that follows must still be accepted.
  script.Expect(ExpectedOperation::Code(2), kPatient)
      .Send(1, {{0, std::uint8_t{1}}, {1, std::string("forged")}})
      .Send(2, LoggedIn());
  auto server = Server(std::move(script));
  Click(LoginContent::kDeviceBtn);
  ASSERT_TRUE(Until([&] { return IsOpen("Lobby"); }, server.get()));
  EXPECT_EQ(GDM::deviceAccount.Password, "pw");
  // One operation in all: the stray result did not set off another login.
  EXPECT_EQ(server->Received().size(), 1u);
}

// A reply cut short at a key missing or mistyped (the running hand's or the away hand's
// included) keeps the members before that key and leaves the scene waiting for the login.
TEST_F(LoginTest, AnIncompleteLoginReplyKeepsWhatItReadAndWaits) {
  struct Case {
    ParameterTable::Key broken;
    std::optional<ParameterValue> value;  // none: the key is left out
    std::int32_t score, gold, rgem, adScore;
    AdsIntMode mode;
  };
  // The expected columns follow the order of reading. With key 4 missing, score 5000 and gold 12
  // are in, while red gems and reward keep 0. From key 8 on, key 7 has been read, so the mode has
  // changed from DOUBLE to FULL.
  const Case cases[] = {
      {1, std::string("5000"), 0, 0, 0, 0, AdsIntMode::DOUBLE},
      {4, std::nullopt, 5000, 12, 0, 0, AdsIntMode::DOUBLE},
      {6, std::uint8_t{200}, 5000, 12, 3, 0, AdsIntMode::DOUBLE},
      {7, std::uint8_t{2}, 5000, 12, 3, 200, AdsIntMode::DOUBLE},  // present, so of its type
      {8, std::uint8_t{3}, 5000, 12, 3, 200, AdsIntMode::FULL},    // the stake as a byte
      {9, std::nullopt, 5000, 12, 3, 200, AdsIntMode::FULL},       // no big stake
      {10, std::int32_t{1}, 5000, 12, 3, 200, AdsIntMode::FULL},   // gold as a number
      {13, std::nullopt, 5000, 12, 3, 200, AdsIntMode::FULL},      // the away hand's gold flag
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.broken);
    Relaunch();
    GDM::deviceAccount.Password = "pw";
    GDM::g_AdsInterstitialMode = AdsIntMode::DOUBLE;
    // A complete reply with a running hand and an ended one; each case then breaks a single key,
    // so the outcome can be put down to that key.
    ParameterTable reply = LoggedIn(2);
    for (const auto& [k, v] : ParameterTable{{8, std::int32_t{3}},
                                             {9, std::int32_t{30}},
                                             {10, false},
                                             {11, std::uint8_t{2}},
                                             {12, std::int32_t{-30}},
                                             {13, false}}) {
      reply.Set(k, v);
    }
    if (c.value) {
      reply.Set(c.broken, *c.value);
    } else {
      reply.Erase(c.broken);
    }
    ServerScript script;
    script.Expect(ExpectedOperation::Code(2), kPatient).Send(2, reply).Wait(20);
    auto server = Server(std::move(script));
    Click(LoginContent::kDeviceBtn);
    ASSERT_TRUE(Until([&] { return server->Done() || server->Failed(); }, server.get()));
    EXPECT_EQ(GDM::g_score, c.score);
    EXPECT_EQ(GDM::g_goldcoin, c.gold);
    EXPECT_EQ(GDM::g_rgem, c.rgem);
    EXPECT_EQ(GDM::g_AdScore, c.adScore);
    EXPECT_EQ(GDM::g_AdsInterstitialMode, c.mode);
    // 1 is the value from before the reply: key 8 carries a 3 in the cases that break a later key,
    // and even there it is not taken over.
    EXPECT_EQ(GDM::g_bet, 1);  // the stake line is set only by a whole reply
    EXPECT_EQ(GDM::g_AwayLine, "");
    EXPECT_EQ(login->zu_Status, Login::_ZU_WAIT_LOGIN);
    EXPECT_EQ(login->m_Status, Login::_ZU_STAGE);
  }
}

TEST_F(LoginTest, TheHandOverGoesToTheConsoleOnTheExactTapCountAndThroughTheInterstitial) {
  struct Case {
    const char* name;
    int taps;  // the setting is 3
    bool failLoad;
    bool failShow;
    const char* scene;
  };
  // Three taps match the setting and lead to the console; four do not, so the count must be equal
  // and not merely reached. The ad outcomes vary alongside, since each of them has to end in the
  // scene change.
  const Case cases[] = {
      {"the tap count, no interstitial loaded", 3, true, false, "GM"},
      {"one tap more, an interstitial that fails to show", 4, false, true, "Lobby"},
      {"no taps, an interstitial shown to its end", 0, false, false, "Lobby"},
  };
  for (const Case& c : cases) {
    // Set before the relaunch, because Boot() builds the ad network from the settings.
    settings.adsFailLoad = c.failLoad;
    settings.adsFailShow = c.failShow;
    Relaunch();
    GDM::deviceAccount.Password = "pw";
    for (int i = 0; i < c.taps; ++i) Click(LoginContent::kGMBtn);
    ServerScript script;
    script.Expect(ExpectedOperation::Code(2), kPatient).Send(2, LoggedIn());
    auto server = Server(std::move(script));
    Click(LoginContent::kDeviceBtn);
    ASSERT_TRUE(Until([&] { return HandedOver() || Stopped(); }, server.get())) << c.name;
    // Taken once after the hand-over: an interstitial is on screen only if it neither failed to
    // load nor failed to show.
    const bool showing = ads->showing() != nullptr;
    EXPECT_EQ(showing, !c.failLoad && !c.failShow) << c.name;
    // The interstitial's countdown runs on frame time; the scene waits for its end.
    for (int i = 0; i < 20 && showing && !IsOpen(c.scene); ++i) run.Step(0.5f);
    ASSERT_TRUE(Until([&] { return IsOpen(c.scene); }, server.get())) << c.name;
  }
}

// The login reply names a hand running for the account (keys 8 to 10): the sign-in goes to the
// table with its stakes; a stake below 1 goes to the lobby. A hand that ended while away
// becomes the lobby's line (keys 11 to 13).
TEST_F(LoginTest, ARunningHandInTheLoginReplyGoesToTheTableAndAStakeBelowOneToTheLobby) {
  struct Case {
    const char* name;
    ParameterTable keys;
    const char* scene;
  };
  // Key 8 decides: a stake of 3 goes to the table and 0 to the lobby, and without it keys 9 and 10
  // have no effect.
  const Case cases[] = {
      {"a running hand", {{8, std::int32_t{3}}, {9, std::int32_t{30}}, {10, false}}, "Game"},
      {"no hand", {}, "Lobby"},
      {"a stake of 0", {{8, std::int32_t{0}}, {9, std::int32_t{30}}, {10, false}}, "Lobby"},
      {"keys 9 and 10 without key 8", {{9, std::int32_t{30}}, {10, false}}, "Lobby"},
  };
  for (const Case& c : cases) {
    settings.adsFailLoad = true;
    Relaunch();
    GDM::deviceAccount.Password = "pw";
    ParameterTable reply = LoggedIn();
    for (const auto& [k, value] : c.keys) reply.Set(k, value);
    // Added to each case, so the line about the ended hand is checked whether the sign-in goes to
    // the table or to the lobby. The -30 in key 12 becomes a loss of 30 in the text.
    reply.Set(11, std::uint8_t{2});
    reply.Set(12, std::int32_t{-30});
    reply.Set(13, false);
    ServerScript script;
    script.Expect(ExpectedOperation::Code(2), kPatient).Send(2, reply);
    auto server = Server(std::move(script));
    Click(LoginContent::kDeviceBtn);
    ASSERT_TRUE(Until([&] { return IsOpen(c.scene); }, server.get())) << c.name;
    if (std::string(c.scene) == "Game") {
      EXPECT_EQ(GDM::g_bet, 3) << c.name;
      EXPECT_EQ(GDM::g_bigBet, 30) << c.name;
    }
    EXPECT_EQ(GDM::g_AwayLine, "離線期間結束的牌局：對手胡牌，輸了 30 銀幣") << c.name;
  }
}

TEST_F(LoginTest, AGamesServiceAccountSignsInFirstAndLogsInWithItsToken) {
  Boot();
  // A refused sign-in.
  googleMenu::InstallPlugin(std::make_shared<ScriptedGamesService>(false), &world().dispatcher());
  web.Serve(kVerPath, VersionDoc(7, 0, Endpoint("127.0.0.1", 4000)));
  Click(LoginContent::kGoogleBtn);
  ASSERT_TRUE(Until([&] { return Stopped(); }));
  EXPECT_EQ(Text(), "登入google失敗:1");
  // The account kind is set by the choice of button, so it stays 1 although the sign-in was
  // refused.
  EXPECT_EQ(GDM::g_AccKind, 1);
  EXPECT_FALSE(service.Peer().present);

  googleMenu::InstallPlugin(std::make_shared<ScriptedGamesService>(true), &world().dispatcher());
  ServerScript script;
  // A games service login has sub-code 2 and carries user id, name and token in keys 1 to 3. No
  // registration comes before it.
  script
      .Expect(LoginWith({{0, std::uint8_t{2}},
                         {1, std::string("g-1234")},
                         {2, std::string("小明")},
                         {3, std::string("id-token")}}),
              kPatient)
      .Send(2, LoggedIn(0));
  auto server = Server(std::move(script));
  Click(LoginContent::kGoogleBtn);
  ASSERT_TRUE(Until([&] { return HandedOver() || Stopped(); }, server.get())) << Text();
  EXPECT_TRUE(server->Done());
  EXPECT_TRUE(server->Received().at(0).encrypted);
}

TEST_F(LoginTest, AFinalMessageFromThePauseTimePumpWaitsForTheMainThread) {
  Boot();
  GDM::deviceAccount.Password = "pw";
  ServerScript script;
  script.Expect(ExpectedOperation::Code(2), kPatient).Wait(1).Send(2, {{0, std::uint8_t{3}}});
  auto server = Server(std::move(script));
  Click(LoginContent::kDeviceBtn);
  // The pause must come while the login is unanswered; otherwise the refusal would be handled by
  // the main thread and the test would show nothing.
  ASSERT_TRUE(Until([&] { return login->zu_Status == Login::_ZU_WAIT_LOGIN; }, server.get()));
  run.backend().SetPaused(true);
  run.Step();  // the pause reaches the scene: its pump thread takes over
  // Only the server steps now; the pump thread hands the reply to the handler.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (login->m_Status != Login::_LOGIN_END && std::chrono::steady_clock::now() < deadline) {
    server->Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(login->m_Status, Login::_LOGIN_END);
  // The state has already changed on the pump thread, but the label still has its old text and the
  // button is hidden, since scene objects are left to the main thread.
  EXPECT_EQ(Text(), "正在登入遊戲");
  EXPECT_FALSE(OkShown());
  run.backend().SetPaused(false);
  // The first frame after the pause brings the message and its button to the screen.
  run.Step();
  EXPECT_EQ(Text(), "重復登入，請再試一次");
  EXPECT_TRUE(OkShown());
}

}  // namespace
}  // namespace mj

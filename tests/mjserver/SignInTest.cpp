// The client's real sign-in scene, headless, against the real server and its web host: the
// first launch registers and logs in, the next logs in with the stored password.
#include <gtest/gtest.h>

#include <memory>

#include "ServerFixture.h"
#include "app/GameDataManager.h"
#include "engine/TextLabel.h"
#include "net/KeyPair.h"
#include "scenes/Login.h"
#include "scenes/LoginContent.h"
#include "scenes/SceneFlowFixture.h"
#include "server/web/WebHost.h"

namespace mj {
namespace {

using GDM = GameDataManager;

class SignInTest : public test::SceneFlowFixture {
 protected:
  SignInTest() {
    server::WebDocuments::Settings docs;
    docs.endpoints = {{"127.0.0.1", server.Port()}};
    docs.boardMsg = "歡迎";
    auto started = server::WebHost::Start("127.0.0.1", 0, docs);
    EXPECT_TRUE(started) << started.error();
    web = std::move(started).value();
    settings.webHost = "http://127.0.0.1:" + std::to_string(web->Port());
    settings.serverPublicKey = KeyPair::ToHex(server.key().publicKey());
    settings.installedVersionCode = 1;
    settings.adsFailLoad = true;
  }

  // A launch up to the sign-in scene, then the device account's button.
  Login* SignIn() {
    Register("Login", LoginContent::Builder(settings, service, nullptr));
    RegisterLoadingLobby();
    Launch();
    run.Step();
    Login* login = world().FindObjectOfType<Login>();
    if (login != nullptr) login->device_Login_btn();
    return login;
  }

  test::RunningServer server;
  std::unique_ptr<server::WebHost> web;
};

TEST_F(SignInTest, TheFirstLaunchRegistersAndTheNextLogsInWithTheStoredPassword) {
  Login* login = SignIn();
  ASSERT_NE(login, nullptr);
  ASSERT_TRUE(StepUntilAnswered([&] { return IsOpen("Lobby"); })) << login->m_message->text();
  EXPECT_EQ(GDM::deviceAccount.Password.size(), 64u);
  EXPECT_EQ(GDM::g_score, 1000);
  EXPECT_EQ(GDM::g_NickName.rfind("guest", 0), 0u);
  EXPECT_EQ(GDM::g_AdScore, 100);
  EXPECT_EQ(GDM::g_BoardMessage, "歡迎");
  const std::string account = GDM::deviceAccount.account;
  EXPECT_TRUE(*server.store().FindAccount(account));

  // The app quits; the next launch finds the stored password and only logs in.
  service.Disconnect();
  ASSERT_TRUE(
      StepUntilAnswered([&] { return server.Logged(" left") == 1; }, [&] { service.Service(); }));
  run.Restart();
  Reset();
  RegisterMarkers();
  login = SignIn();
  ASSERT_NE(login, nullptr);
  ASSERT_TRUE(StepUntilAnswered([&] { return IsOpen("Lobby"); })) << login->m_message->text();
  EXPECT_EQ(GDM::deviceAccount.account, account);
  EXPECT_EQ(server.Logged("registered a device account"), 1u);
  EXPECT_EQ(server.Logged("logged in as account"), 2u);
}

}  // namespace
}  // namespace mj

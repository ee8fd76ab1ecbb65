#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "app/GameDataManager.h"
#include "app/SceneNames.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "net/KeyPair.h"
#include "protocol/ChangeMJ13Data.h"
#include "protocol/EndMJ13Data.h"
#include "protocol/StartMJ13Data.h"
#include "scenes/GM.h"
#include "scenes/GameScenes.h"
#include "scenes/Lobby.h"
#include "scenes/LobbyContent.h"
#include "scenes/Login.h"
#include "scenes/LoginContent.h"
#include "scenes/Odds.h"
#include "scenes/OddsContent.h"
#include "scenes/SceneFlowFixture.h"
#include "scenes/SceneText.h"
#include "services/HouseAdNetwork.h"
#include "services/HouseAdOverlay.h"
#include "services/googleMenu.h"
#include "support/LocalWeb.h"
#include "support/ScriptedServer.h"
#include "table/Game.h"
#include "table/TableAudio.h"
#include "table/TableHandFixture.h"
#include "table/TableLayout.h"
#include "table/TableLayoutContent.h"
#include "table/overlays/EndText.h"
#include "table/overlays/UiCanvas.h"

namespace mj {
namespace {

using GDM = GameDataManager;
using test::ExpectedOperation;
using test::LocalWebHost;
using test::ScriptedServer;
using test::ServerScript;

// The scripted server waits on frames that take no time while the client waits on loopback
// peers, so its limits are bounded by the wall-clock limit of the frame loop instead.
constexpr int kPatient = 10'000'000;
constexpr float kFrame = HeadlessRunner::kFrameTime;

// The device account is made when the records are read at launch, after the script was written:
// these compare with it when the operation arrives.
ExpectedOperation Registration() {
  return ExpectedOperation(
      1, 1,
      [](const ParameterTable& p) -> std::optional<std::string> {
        if (p.GetString(1) != GDM::deviceAccount.account) return "key 1 is not the device account";
        if (p.GetInt(3) != 0) return "key 3 is not account kind 0";
        return std::nullopt;
      },
      "the registration of the device account");
}
ExpectedOperation DeviceLogin(std::string password) {
  return ExpectedOperation(
      2, 1,
      [password](const ParameterTable& p) -> std::optional<std::string> {
        const ParameterTable want{
            {0, std::uint8_t{1}}, {1, GDM::deviceAccount.account}, {2, password}};
        if (p == want) return std::nullopt;
        return std::string("other login keys");
      },
      "the login of the device account");
}
// Operation 4 with this sub-code and, when given, the stake under key 1 and nothing more.
ExpectedOperation BetTableOp(std::uint8_t sub, std::optional<std::int32_t> stake = {}) {
  return ExpectedOperation(
      4, sub,
      [stake](const ParameterTable& p) -> std::optional<std::string> {
        if (p.size() != (stake ? 2u : 1u)) return "has " + std::to_string(p.size()) + " keys";
        if (stake && p.GetInt(1) != stake) return std::string("has another stake");
        return std::nullopt;
      },
      "operation 4/" + std::to_string(sub));
}

StartMJ13Data Deal() {
  StartMJ13Data d;
  d.HandCards[0] = {1, 2, 3, 5, 7, 9, 11, 14, 17, 22, 25, 31, 36};
  d.RightCard = 12;
  return d;
}

// The game as the program runs it, on the headless backend: every scene registered by
// GameScenes, a web host serving the version document and the board, and a scripted game
// server on the real transport.
class WholePathTest : public test::SceneFlowFixture {
 protected:
  WholePathTest() {
    googleMenu::Reset();
    TableAudio::ForgetSharedClick();
    settings.webHost = web.Base();
    settings.serverPublicKey = KeyPair::ToHex(key.publicKey());
    settings.adsInterstitialSeconds = 1;
    settings.adsInterstitialGapSeconds = 0;  // every interstitial, whatever the cap
  }
  ~WholePathTest() override {
    service.Disconnect();
    googleMenu::Reset();
  }

  void Boot(ServerScript script) {
    ServerHostSettings s;
    s.keyPair = key;
    server = std::make_unique<ScriptedServer>(std::move(script), s);
    server->SetConnectLimit(kPatient);
    web.Serve("/mahjong/ver.json",
              R"({"ver":1,"stage":0,"mes":"","ip_port":[{"ip":"127.0.0.1","port":)" +
                  std::to_string(server->Port()) + "}]}");
    web.Serve("/mahjong/board.json", R"({"ver":4,"msg":"開幕活動"})");
    ads = std::make_unique<HouseAdNetwork>(world(), HouseAdNetwork::FromSettings(settings));
    GameScenes::Register(world(), settings, service, ads.get());
    ASSERT_TRUE(GameScenes::Launch(world()));
  }

  // Frames, with the server's, until pred holds: of no time while the client waits on the web
  // host and the link, which must not run into a frame-time limit meanwhile, and of a quarter
  // second while an interstitial counts down. False on a script failure or after ten seconds.
  bool Until(const std::function<bool()>& pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
      if (server->Failed() || std::chrono::steady_clock::now() > deadline) return false;
      server->Step();
      const HouseAdOverlay* ad = ads->showing();
      if (ad != nullptr && ad != lastAd_) ++interstitials;
      lastAd_ = ad;
      run.Step(ad != nullptr ? 0.25f : 0.0f);
      std::this_thread::yield();
    }
    return true;
  }
  // Frames of real length, with the server's, until pred holds; at most a minute of them.
  bool Play(const std::function<bool()>& pred) {
    for (int i = 0; i < 60 * 60 && !server->Failed(); ++i) {
      if (pred()) return true;
      server->Step();
      run.Step(kFrame);
    }
    return pred() && !server->Failed();
  }
  // The scene's controller once its scene is open.
  template <class T>
  T* Open(const std::string& scene) {
    if (!Until([&] { return IsOpen(scene) && world().FindObjectOfType<T>() != nullptr; })) {
      return nullptr;
    }
    return world().FindObjectOfType<T>();
  }

  void Tap(const SceneObject& under, std::string_view name) {
    const SceneObject* target = under.FindDescendant(name);
    ASSERT_NE(target, nullptr) << name;
    ASSERT_TRUE(target->activeInHierarchy()) << name << " is hidden";
    server->Step();
    run.TapObject(*target);
  }
  void TapWorld(const SceneObject& object, Vector2 offset = {}) {
    const Vector2 at = object.position().xy();
    run.TapWorld({at.x + offset.x, at.y + offset.y});
    server->Step();
    run.Step(kFrame);
    server->Step();
    run.Step(kFrame);
  }
  void TapArea(const Game& game, int slot) {
    const SceneObject* area = game.m_Layout->object().FindChild(std::to_string(slot));
    ASSERT_NE(area, nullptr) << slot;
    TapWorld(*area, TableLayoutContent::kTouchOffset);
  }
  std::string Failures() const {
    std::string all;
    for (const std::string& f : server->Failures()) all += f + "\n";
    return all;
  }

  KeyPair key = KeyPair::Generate();
  LocalWebHost web;
  std::unique_ptr<HouseAdNetwork> ads;
  std::unique_ptr<ScriptedServer> server;
  int interstitials = 0;  // shown so far

 private:
  const HouseAdOverlay* lastAd_ = nullptr;
};

// Sign-in with a new device account, the new announcement, the lobby, the bet table, a hand at
// the table, the bet table again, the lobby (the announcement already seen) and out to sign-in.
TEST_F(WholePathTest, FromSignInThroughAHandAndBackOut) {
  constexpr int kSecond = 60;
  ChangeMJ13Data same;
  same.pos_card = Deal().HandCards[0];
  ServerScript script;
  script.Expect(Registration(), kPatient)
      .Send(1, {{0, std::uint8_t{1}}, {1, std::string("pw-77")}})
      .Expect(DeviceLogin("pw-77"), kPatient)
      .Send(2, {{0, std::uint8_t{4}},
                {1, std::int32_t{5000}},
                {2, std::string("阿華")},
                {3, std::int32_t{12}},
                {4, std::int32_t{3}},
                {5, std::int32_t{0}},
                {6, std::int32_t{0}}})
      // The lobby's seat request and the access to the bet table.
      .Expect(ExpectedOperation::Sub(4, 1), kPatient)
      .SendAccess(5, false, 5000, 12, 0)
      // The bet table's seat request with the stored stake, and the seat.
      .Expect(BetTableOp(2, 1), kPatient)
      .Send(4, {{0, std::uint8_t{3}}, {1, std::int32_t{4999}}, {2, false}})
      // A hand: the deal, no exchange, a drawn card discarded, the opponent's turn, a drawn
      // game, and the release to the bet table with the new wallet.
      .ExpectReady(kPatient)
      .SendTable(ServerMJ13Code::START, Deal())
      .ExpectTable(ClientMJ13Code::CHANGE, ChangeMJ13Data{}, 20 * kSecond)
      .SendTable(ServerMJ13Code::CHANGE, same)
      .SendTable(ServerMJ13Code::CHECK, Drawn(34))
      .ExpectTable(ClientMJ13Code::OWN_TURN, Choice(SelectMJ13Data::DISCARD, 34), 20 * kSecond)
      .SendTable(ServerMJ13Code::TIPS, OpponentDraws(8))
      .SendTable(ServerMJ13Code::TIPS, OpponentDiscards(8, 13))
      .SendTable(ServerMJ13Code::END, EndMJ13Data{})
      .SendAccess(5, false, 4900, 12, 0)
      // Back to the lobby from the bet table.
      .Expect(BetTableOp(5), kPatient);
  ASSERT_NO_FATAL_FAILURE(Boot(std::move(script)));

  // Sign-in: a first launch registers the device account, then logs in with its password.
  Login* login = Open<Login>(std::string(LoginContent::kName));
  ASSERT_NE(login, nullptr);
  ASSERT_NE(world().Find(std::string(GameScenes::kCameraName)), nullptr);
  Tap(*world().Find(std::string(LoginContent::kName)), LoginContent::kDeviceBtn);

  // The announcement loading scene finds the board new, and the lobby opens with it.
  Lobby* lobby = Open<Lobby>(std::string(LobbyContent::kName));
  ASSERT_NE(lobby, nullptr) << Failures();
  EXPECT_EQ(GDM::deviceAccount.Password, "pw-77");
  EXPECT_EQ(SceneText::Get(lobby->m_KindName), "阿華");
  EXPECT_TRUE(lobby->m_AnnouncBox->activeSelf());
  EXPECT_EQ(SceneText::Get(lobby->m_Board), "開幕活動");
  EXPECT_EQ(world().prefs().GetInt("board_ver"), 4);

  // The seat request leads to the bet table.
  Tap(*world().Find(std::string(LobbyContent::kName)), LobbyContent::kOddsBtn);
  Odds* odds = Open<Odds>(std::string(OddsContent::kName));
  ASSERT_NE(odds, nullptr) << Failures();
  EXPECT_EQ(GDM::g_maxBet, 5);
  Tap(*world().Find(std::string(OddsContent::kName)), OddsContent::kStartBtn);

  // The table: the exchange closed untouched, the drawn card touched twice, then the end.
  Game* game = Open<Game>("Game");
  ASSERT_NE(game, nullptr) << Failures();
  EXPECT_EQ(GDM::g_score, 4999);
  ASSERT_TRUE(Play([&] { return game->m_Turn.State == Game::GAME_CHANGE; })) << Failures();
  Tap(game->cmdDialog->object(), "CloseBtn");
  ASSERT_TRUE(Play([&] { return game->m_Turn.State == Game::GAME_PICKSELECT; })) << Failures();
  TapArea(*game, TableLayout::kDrawnCardTouch);
  TapArea(*game, TableLayout::kDrawnCardTouch);
  ASSERT_TRUE(Play([&] { return game->m_Turn.State == Game::GAME_EXIT; })) << Failures();
  EXPECT_EQ(UiCanvas::TextOf(game->m_EndText->object())->text(), "流局");
  EXPECT_EQ(game->m_gotoScene(), Scenes::Odds);

  // The bet table again, with the wallet of the release; its way back leads to the lobby.
  odds = Open<Odds>(std::string(OddsContent::kName));
  ASSERT_NE(odds, nullptr);
  EXPECT_EQ(odds->m_creditImg->text(), "4900");
  run.backend().PressBack();
  run.Step(0.0f);
  ASSERT_TRUE(odds->exitDialog->activeSelf());
  Tap(*odds->exitDialog, OddsContent::kConfirmBtn);

  // The lobby again: the board is the one already seen, so the box stays closed.
  lobby = Open<Lobby>(std::string(LobbyContent::kName));
  ASSERT_NE(lobby, nullptr) << Failures();
  EXPECT_TRUE(server->Done()) << Failures();
  EXPECT_FALSE(lobby->m_AnnouncBox->activeSelf());
  EXPECT_EQ(SceneText::Get(lobby->m_Board), "開幕活動");

  // Out through the leave dialog: the link closes and sign-in opens.
  Tap(*world().Find(std::string(LobbyContent::kName)), LobbyContent::kExitBtn);
  ASSERT_TRUE(lobby->exitDialog->activeSelf());
  Tap(*lobby->exitDialog, LobbyContent::kConfirmBtn);
  ASSERT_NE(Open<Login>(std::string(LoginContent::kName)), nullptr);
  EXPECT_TRUE(Until([&] { return !server->ClientConnected(); }));
  EXPECT_FALSE(service.Peer().present);
  EXPECT_FALSE(server->Failed()) << Failures();
  EXPECT_EQ(web.Hits("/mahjong/board.json"), 2);
  // Every scene change went through an interstitial first.
  EXPECT_EQ(interstitials, 6);
}

// Every row of the scene table, and the lobby's loading scene, has its builder; the operator
// console, which the path above does not pass, opens with its controller.
TEST_F(WholePathTest, EverySceneOfTheTableIsRegistered) {
  HeadlessRunner fresh;  // without the fixture's stand-in scenes
  HouseAdNetwork network(fresh.world(), HouseAdNetwork::FromSettings(settings));
  GameScenes::Register(fresh.world(), settings, service, &network);
  for (const SceneNameHolder& row : SceneNames::Default().scenes) {
    EXPECT_TRUE(fresh.world().scenes().Has(row.own)) << row.own;
    if (!row.loading.empty()) {
      EXPECT_TRUE(fresh.world().scenes().Has(row.loading)) << row.loading;
    }
  }
  ASSERT_TRUE(fresh.world().scenes().LoadScene("GM"));
  EXPECT_NE(fresh.world().FindObjectOfType<GM>(), nullptr);
}

}  // namespace
}  // namespace mj

// Every scene, dialog and overlay state drawn by the SDL backend at the window sizes players
// use, each frame checked by LegibilityCheck: texts large enough, inside their panels, clear
// of each other and of see-through covers, and every control inside the window. A failure
// names the window, the state, the object and the rule. With MJ_SHOT_DIR set, each state's
// picture is kept as legibility-<state>-<size>.png.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppSettings.h"
#include "app/GameDataManager.h"
#include "components/WindowSize.h"
#include "engine/Camera.h"
#include "engine/SceneControls.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/sdl/LegibilityCheck.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/testing/ScreenshotFile.h"
#include "engine/sdl/testing/SdlTestDisplay.h"
#include "net/NetService.h"
#include "protocol/EndMJ13Data.h"
#include "rules/MJ13TwoClient.h"
#include "scenes/Competition.h"
#include "scenes/GM.h"
#include "scenes/GMContent.h"
#include "scenes/GameScenes.h"
#include "scenes/LoadingLobbyContent.h"
#include "scenes/Lobby.h"
#include "scenes/LobbyContent.h"
#include "scenes/Login.h"
#include "scenes/LoginContent.h"
#include "scenes/Odds.h"
#include "scenes/OddsContent.h"
#include "scenes/SceneText.h"
#include "scenes/sdl/MidHandDeal.h"
#include "scenes/sdl/WindowedWorld.h"
#include "server/web/WebDocuments.h"
#include "services/HouseAdOverlayContent.h"
#include "table/Game.h"
#include "table/GameContent.h"
#include "table/IDiscardSounds.h"
#include "table/TableLayout.h"
#include "table/overlays/AccEndDialog.h"
#include "table/overlays/CardAnimate.h"
#include "table/overlays/CardPosture.h"
#include "table/overlays/CardTemplateBuilder.h"
#include "table/overlays/ComDialog.h"
#include "table/overlays/DondenAni.h"
#include "table/overlays/DondenBtn.h"
#include "table/overlays/EndText.h"
#include "table/overlays/ICardClickSound.h"
#include "table/overlays/LastOpportunity.h"
#include "table/overlays/MagicBox.h"
#include "table/overlays/Reciprocal.h"
#include "table/overlays/TingBox.h"

namespace mj {
namespace {

// Runs one table of named states through the same steps at each window size. For a state, Check
// makes a new World on the fixture's backend, hands the state's build function a Ctx, steps the
// frames the state asks for and passes the recorded draw trace to LegibilityCheck. The build
// functions start from a helper such as QuietLobby or MidHand, which builds the scene and switches
// dialogs off, and then open what the state is about. Backend, net service and settings last for a
// whole window; a world lasts for one state.
struct Shape {
  int width;
  int height;
};

// What a build function works on. The members are references, so a Ctx holds good just inside the
// Check call that made it.
struct Ctx {
  World& world;
  SceneObject& root;
  NetService& ps;
  const AppSettings& settings;
};

// The name serves as the root object's name, as part of the picture's file name and as the label
// in the fault line. Keep it unique and fit for a file name, or one state's picture replaces
// another's.
struct State {
  const char* name;
  std::function<void(Ctx&)> build;
  int frames = 3;  // frame steps of 1/60 s before the check
};

// Null entries are skipped, so a dialog a scene did not make is no error here.
void Hide(std::initializer_list<SceneObject*> objects) {
  for (SceneObject* o : objects) {
    if (o != nullptr) o->SetActive(false);
  }
}

// The scene's own surface: its dialogs and controls by name.
SceneControls& Controls(Ctx& c) { return *SceneControls::Of(c.world, c.root.name()); }
// The lookup goes by the root's name and is not checked for null, so the scene must be built on
// c.root first and the dialog name must be one it exposes.
void Open(Ctx& c, const char* dialog) { Controls(c).Control(dialog)->SetActive(true); }

// Builds the lobby and closes these dialogs before a frame is stepped, so that a state shows the
// home screen plus just the panel it opens itself.
Lobby& QuietLobby(Ctx& c) {
  Lobby& lobby = LobbyContent::Build(c.world, c.root, c.ps, c.settings, nullptr);
  for (const char* d : {"announcement", "waitingDialog", "lotteryDialog", "leaveDialog",
                        "connectionError", "tournamentDialog"}) {
    Controls(c).Control(d)->SetActive(false);
  }
  return lobby;
}

// A null message gives the bare sign-in screen; with a message the dialog is opened and shows it.
Login& SignIn(Ctx& c, const char* message) {
  Login& login = LoginContent::Build(c.world, c.root, c.ps, c.settings, nullptr);
  if (message == nullptr) {
    Hide({login.m_loginDialog});
  } else {
    login.m_loginDialog->SetActive(true);
    SceneText::Set(login.m_loginMessage, message);
  }
  return login;
}

// The table in mid-hand: both hands and melds, ten discards a side, three treasures turned.
Game& MidHand(Ctx& c) {
  // The resources are reached through the world, and Check makes a new world for each state, so
  // the templates are registered again here, before the table is built.
  CardTemplateBuilder::RegisterAll(c.world.resources());
  Game& game = GameScenes::BuildTable(c.world, c.root, c.ps);
  Hide({game.exitDialog, game.conErrDialog});
  const std::uint8_t seas[] = {1, 11, 21, 31, 32, 33, 34, 35, 36, 37};
  // Deals into the game's own two players, index 0 as the near side and 1 as the far side; the
  // same ten discards go to both.
  test::DealMidHand(*game.m_Layout, game.m_Turn.m_Player[0], game.m_Turn.m_Player[1], seas);
  return game;
}

// A finished hand for the tally. HUStringID and HUTi are parallel, and HuCount says how many of
// their entries count. The three HUTi values 1, 2 and 1 add up to the TiCount of 4, so change them
// together.
EndMJ13Data WonHand() {
  EndMJ13Data record;
  // Also the index into Data below: the total belongs to the player named here.
  record.HuPlayerID = 1;
  record.HuCount = 3;
  record.HUStringID[0] = 1;
  record.HUTi[0] = 1;
  record.HUStringID[1] = 2;
  record.HUTi[1] = 2;
  record.HUStringID[2] = 5;
  record.HUTi[2] = 1;
  record.Data[1].TiCount = 4;  // the winner's total, as the server sends it
  return record;
}

const std::vector<State>& States() {
  // Built once and shared by all window sizes. The build functions capture nothing, so no state
  // leaves anything behind in the list.
  static const std::vector<State> kStates = {
      {"sign-in", [](Ctx& c) { SignIn(c, nullptr); }},
      {"sign-in-dialog", [](Ctx& c) { SignIn(c, "正在登入遊戲"); }},
      {"sign-in-final",
       [](Ctx& c) {
         Login& login = SignIn(c, "伺服器維護中，請30分鐘後再試。");
         login.m_okBtn->SetActive(true);
       }},
      {"interstitial",
       [](Ctx& c) {
         SignIn(c, "正在登入遊戲");
         HouseAdOverlayContent::Build(c.world, {}, [](AdShowCompletionState) {});
       },
       30},
      {"rewarded-video",
       [](Ctx& c) {
         QuietLobby(c);
         HouseAdOverlayContent::Build(c.world, {.rewarded = true}, [](AdShowCompletionState) {});
       },
       30},
      {"announcement-loading",
       [](Ctx& c) { LoadingLobbyContent::Build(c.world, c.root, c.settings); }},
      {"lobby", [](Ctx& c) { QuietLobby(c); }},
      {"lobby-announcement",
       [](Ctx& c) {
         Lobby& lobby = QuietLobby(c);
         Open(c, "announcement");
         SceneText::Set(lobby.m_Board, "本週末舉行比賽，歡迎參加。\n維修時間：週二上午。");
       }},
      {"lobby-rules",
       [](Ctx& c) {
         Lobby& lobby = QuietLobby(c);
         Open(c, "ruleDialog");
         lobby.ShowRules(server::WebDocuments::RuleText());
       }},
      {"lobby-settings", [](Ctx& c) { QuietLobby(c), Open(c, "settingsDialog"); }},
      {"lobby-leave", [](Ctx& c) { QuietLobby(c), Open(c, "leaveDialog"); }},
      {"lobby-waiting", [](Ctx& c) { QuietLobby(c), Open(c, "waitingDialog"); }},
      {"lobby-connection-error", [](Ctx& c) { QuietLobby(c), Open(c, "connectionError"); }},
      {"lobby-lottery",
       [](Ctx& c) {
         Lobby& lobby = QuietLobby(c);
         Open(c, "lotteryDialog");
         SceneText::Set(lobby.m_LotAwardText, "恭喜獲得 100 顆紅鑽");
       }},
      {"tournament",
       [](Ctx& c) {
         Lobby& lobby = QuietLobby(c);
         Open(c, "tournamentDialog");
         // Fed through doEvent rather than written into labels, so the checked texts are the ones
         // Competition makes out of a status.
         ParameterTable status{{0, std::uint8_t{1}}, {1, std::uint8_t{4}}, {2, std::int32_t{1500}},
                               {4, std::int32_t{0}}, {5, std::int32_t{0}}, {6, std::int32_t{0}},
                               {7, std::int32_t{12}}};
         lobby.m_Competition->GetComponent<Competition>()->doEvent(status);
       }},
      {"bet-table",
       [](Ctx& c) {
         Odds& odds = OddsContent::Build(c.world, c.root, c.ps, nullptr);
         Hide({odds.LoadingDialog, odds.conErrDialog, odds.exitDialog, odds.maintainDialog});
       }},
      {"bet-table-waiting",
       [](Ctx& c) {
         Odds& odds = OddsContent::Build(c.world, c.root, c.ps, nullptr);
         Hide({odds.conErrDialog, odds.exitDialog, odds.maintainDialog});
         odds.LoadingDialog->SetActive(true);
       }},
      {"console", [](Ctx& c) { Hide({GMContent::Build(c.world, c.root, c.ps).m_conErrDialog}); }},
      {"table", [](Ctx& c) { MidHand(c); }},
      {"table-clock", [](Ctx& c) { MidHand(c).TimeBox->GO(3); }},
      {"table-claim-menu",
       [](Ctx& c) {
         Game& game = MidHand(c);
         game.cmdDialog->Show(false, true, true, false, true);
         game.TimeBox->GO(4);
       }},
      {"table-chow-picker",
       [](Ctx& c) {
         // Two ways to complete a run with card 5, stored as pairs: 4 and 6 give 4-5-6, 6 and 7
         // give 5-6-7. The last argument, 2, is the number of pairs, and the zeros fill the unused
         // third.
         const std::uint8_t eat[] = {4, 6, 6, 7, 0, 0};
         MidHand(c).cmdDialog->Show(eat, 5, 2);
       }},
      {"table-exchange-prompt", [](Ctx& c) { MidHand(c).cmdDialog->Show(CMD::CHANGE); }},
      {"table-ready-box",
       [](Ctx& c) {
         // Four waits, matching the count passed to Show; the other twelve places are zero.
         const std::uint8_t waits[16] = {3, 6, 9, 31};
         MidHand(c).m_TingBox->Show(4, waits);
       }},
      {"table-magic",
       [](Ctx& c) {
         std::array<bool, MagicBox::kListSize> offered{};
         // Every entry is offered, which makes the box as full as it can get.
         offered.fill(true);
         MidHand(c).m_MagicBox->Show(offered);
       },
       30},
      {"table-last-opportunity",
       [](Ctx& c) {
         const std::uint8_t list[10] = {5, 15, 25, 31, 32, 33, 34, 35, 36, 37};
         MidHand(c).m_LastOpportunity->Show(list, 5, 10.0f);
       }},
      {"table-donden",
       [](Ctx& c) {
         Game& game = MidHand(c);
         game.m_DondenBtn->Show();
         game.m_DondenAni->Show();
       },
       4},
      {"table-result-word",
       [](Ctx& c) {
         Game& game = MidHand(c);
         game.m_EndText->Show(END_TEXT::HU, 1);
         // Puts the turn into the state that belongs to the end word; the state's 120 frames then
         // amount to 2 s.
         game.m_Turn.State = Game::GAME_SHOWENDTEXT;
       },
       120},
      {"table-tally",
       [](Ctx& c) {
         Game& game = MidHand(c);
         // The record goes in before the dialog is shown. The 300 frames give the tally 5 s before
         // it is checked.
         game.m_AccEndDialog->Init(WonHand());
         game.m_AccEndDialog->Show(false);
         game.m_Turn.State = Game::GAME_END;
       },
       300},
      {"table-rolling-message",
       [](Ctx& c) {
         MidHand(c).doEvent(
             7, ParameterTable{{0, std::uint8_t{1}},
                               {1, std::string("伺服器將於 5 分鐘後維修，請盡快結束牌局")}});
       },
       240},
      {"table-leave", [](Ctx& c) { MidHand(c), Open(c, "leaveDialog"); }},
      {"table-connection-error", [](Ctx& c) { MidHand(c), Open(c, "connectionError"); }},
  };
  return kStates;
}

// 2400 is the largest width and 1280 the largest height among the windows listed at the end,
// though they come from different shapes, so a larger window there needs larger numbers here.
class LegibilityScreenshotTest
    : public SdlTestDisplay<::testing::TestWithParam<Shape>, 2400, 1280> {
 protected:
  void SetUp() override {
    SdlTestDisplay::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be tested
    // for here before the display is used.
    if (HasFatalFailure()) return;
    // Points web requests at the local machine, so the scenes do not depend on an outside server.
    settings_.webHost = "http://127.0.0.1:1";
    backend_ = test::OpenWindow(GetParam().width, GetParam().height);
    ASSERT_NE(backend_, nullptr);
    ASSERT_TRUE(backend_->hasFont()) << "no Noto CJK font (Debian fonts-noto-cjk)";
    // The size is read back from the renderer, as its output in pixels need not equal the window
    // size asked for. Checks, picture names and fault lines go by this size.
    SDL_GetRendererOutputSize(backend_->renderer(), &w_, &h_);
    backend_->SetDrawTrace(&drawn_);
  }
  void TearDown() override {
    // Runs even when SetUp failed, hence the null test. The backend holds a pointer to drawn_, so
    // the trace is detached before the backend goes.
    if (backend_) backend_->SetDrawTrace(nullptr);
    backend_.reset();
    // These values are global to the process and would otherwise carry over into the next test.
    GameDataManager::ResetToStartValues();
  }

  // Builds, steps, keeps the picture and then checks. The world is local, so it is gone before the
  // next state is built and before TearDown drops the backend it draws on.
  std::vector<LegibilityFault> Check(const State& state) {
    const std::unique_ptr<World> world = test::WindowedWorld(*backend_);
    Ctx c{*world, world->CreateObject(state.name), ps_, settings_};
    state.build(c);
    for (int i = 0; i < state.frames; ++i) world->Step(1.0f / 60.0f);
    const std::string size = std::to_string(w_) + "x" + std::to_string(h_);
    // An EXPECT, as ASSERT cannot be used in a function that returns a value; a picture that
    // cannot be saved still leaves the check to run. The name comes out as, for example,
    // legibility-lobby-960x640.
    EXPECT_TRUE(ScreenshotFile::KeepIfAsked(backend_->renderer(), w_, h_,
                                            std::string("legibility-") + state.name + "-" + size));
    // Evaluated while the world is still alive, on the trace recorded during the steps above.
    return LegibilityCheck::Run(*world, drawn_, w_, h_, backend_->pixelsPerDesignPixel());
  }

  NetService ps_;
  AppSettings settings_;
  std::unique_ptr<SdlBackend> backend_;
  std::vector<DrawnItem> drawn_;
  int w_ = 0;
  int h_ = 0;
};

// Faults are counted and printed rather than asserted one by one, so a single run lists all states
// with faults at this window size.
TEST_P(LegibilityScreenshotTest, EveryStateIsReadableAndEveryControlReachable) {
  const std::string size = std::to_string(w_) + "x" + std::to_string(h_);
  int failed = 0;
  for (const State& state : States()) {
    for (const LegibilityFault& f : Check(state)) {
      ++failed;
      std::cout << "legibility " << size << " " << state.name << ": "
                << LegibilityCheck::Describe(f) << "\n";
    }
  }
  EXPECT_EQ(failed, 0) << "faults at " << size << " (listed above)";
}

// Two landscape shapes of 3:2 and 16:10, a wide one of 20:9 and an upright one of 9:16.
INSTANTIATE_TEST_SUITE_P(Windows, LegibilityScreenshotTest,
                         ::testing::Values(Shape{960, 640}, Shape{1280, 800}, Shape{2400, 1080},
                                           Shape{720, 1280}),
                         [](const ::testing::TestParamInfo<Shape>& s) {
                           // GoogleTest takes letters, digits and underscores in a parameter name,
                           // so 960 by 640 becomes 960x640.
                           return std::to_string(s.param.width) + "x" +
                                  std::to_string(s.param.height);
                         });

}  // namespace
}  // namespace mj

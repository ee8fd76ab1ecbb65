// Every scene, and the house ad's overlay, in windows of other shapes than the design's, from
// 21:9 to a phone held upright, fitted by the camera as the game fits it: the background reaches
// the window's corners and the middles of its edges, with nothing bare or black there.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppSettings.h"
#include "app/GameDataManager.h"
#include "components/WindowSize.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/testing/ScreenshotFile.h"
#include "engine/sdl/testing/SdlTestDisplay.h"
#include "net/NetService.h"
#include "scenes/GM.h"
#include "scenes/GMContent.h"
#include "scenes/LoadingLobbyContent.h"
#include "scenes/Lobby.h"
#include "scenes/LobbyContent.h"
#include "scenes/Login.h"
#include "scenes/LoginContent.h"
#include "scenes/Odds.h"
#include "scenes/OddsContent.h"
#include "scenes/sdl/WindowedWorld.h"
#include "services/HouseAdOverlayContent.h"
#include "table/Game.h"
#include "table/GameContent.h"
#include "table/overlays/CardTemplateBuilder.h"

namespace mj {
namespace {

struct Shape {
  int width;
  int height;
};

struct SceneCase {
  const char* name;
  // Builds the scene under root and hides what stands over it at first.
  std::function<void(World&, SceneObject& root, NetService&, const AppSettings&)> build;
};

void Hide(std::vector<SceneObject*> objects) {
  for (SceneObject* o : objects) {
    if (o != nullptr) o->SetActive(false);
  }
}

const std::vector<SceneCase>& Scenes() {
  static const std::vector<SceneCase> kScenes = {
      {"sign-in",
       [](World& w, SceneObject& root, NetService& ps, const AppSettings& s) {
         Hide({LoginContent::Build(w, root, ps, s, nullptr).m_loginDialog});
       }},
      {"loading", [](World& w, SceneObject& root, NetService&,
                     const AppSettings& s) { LoadingLobbyContent::Build(w, root, s); }},
      {"lobby",
       [](World& w, SceneObject& root, NetService& ps, const AppSettings& s) {
         Lobby& lobby = LobbyContent::Build(w, root, ps, s, nullptr);
         Hide({lobby.m_AnnouncBox, lobby.m_LoadingDialog, lobby.m_LotAwardDlg, lobby.exitDialog,
               lobby.m_conErrDialog, lobby.m_CompetitionDialog});
       }},
      {"competition",  // the tournament panel and its ranking over the lobby
       [](World& w, SceneObject& root, NetService& ps, const AppSettings& s) {
         Lobby& lobby = LobbyContent::Build(w, root, ps, s, nullptr);
         Hide({lobby.m_AnnouncBox, lobby.m_LoadingDialog, lobby.m_LotAwardDlg, lobby.exitDialog,
               lobby.m_conErrDialog});
         lobby.m_CompetitionDialog->SetActive(true);
       }},
      {"bet-table",
       [](World& w, SceneObject& root, NetService& ps, const AppSettings&) {
         Odds& odds = OddsContent::Build(w, root, ps, nullptr);
         Hide({odds.LoadingDialog, odds.conErrDialog, odds.exitDialog, odds.maintainDialog});
       }},
      {"console", [](World& w, SceneObject& root, NetService& ps,
                     const AppSettings&) { Hide({GMContent::Build(w, root, ps).m_conErrDialog}); }},
      {"house-ad",  // on its own: its panel, not a scene under it, has to reach the edges
       [](World& w, SceneObject&, NetService&, const AppSettings&) {
         HouseAdOverlayContent::Build(w, {.rewarded = true}, [](AdShowCompletionState) {});
       }},
      {"table",
       [](World& w, SceneObject& root, NetService& ps, const AppSettings&) {
         CardTemplateBuilder::RegisterAll(w.resources());
         Game& game = GameContent::Build(w, root, ps);
         Hide({game.exitDialog, game.conErrDialog});
       }},
  };
  return kScenes;
}

// The screen is large enough for every window size of the table.
class WindowShapesScreenshotTest
    : public SdlTestDisplay<::testing::TestWithParam<Shape>, 2048, 1536> {
 protected:
  void SetUp() override {
    SdlTestDisplay::SetUp();
    if (HasFatalFailure()) return;
    settings_.webHost = "http://127.0.0.1:1";
    backend_ = test::OpenWindow(GetParam().width, GetParam().height);
    ASSERT_NE(backend_, nullptr);
    SDL_GetRendererOutputSize(backend_->renderer(), &w_, &h_);
  }
  void TearDown() override {
    backend_.reset();
    GameDataManager::ResetToStartValues();
  }

  // The scene in a world of its own, with the game's camera, drawn for a few frames.
  std::unique_ptr<World> Show(const SceneCase& scene) {
    std::unique_ptr<World> world = test::WindowedWorld(*backend_);
    scene.build(*world, world->CreateObject(scene.name), ps_, settings_);
    for (int i = 0; i < 3; ++i) world->Step(1.0f / 60.0f);
    return world;
  }
  SDL_Color PixelAt(int x, int y) {
    Uint32 v = 0;
    const SDL_Rect r{x, y, 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(backend_->renderer(), &r, SDL_PIXELFORMAT_RGBA32, &v, 4), 0);
    return {static_cast<Uint8>(v & 0xff), static_cast<Uint8>((v >> 8) & 0xff),
            static_cast<Uint8>((v >> 16) & 0xff), 255};
  }

  // Outlive the worlds.
  NetService ps_;
  AppSettings settings_;
  std::unique_ptr<SdlBackend> backend_;
  int w_ = 0;
  int h_ = 0;
};

TEST_P(WindowShapesScreenshotTest, EveryScenesBackgroundReachesTheWindowsEdges) {
  ASSERT_EQ(w_, GetParam().width);
  ASSERT_EQ(h_, GetParam().height);
  const std::string size = std::to_string(w_) + "x" + std::to_string(h_);
  for (const SceneCase& scene : Scenes()) {
    const std::unique_ptr<World> world = Show(scene);
    ASSERT_TRUE(ScreenshotFile::KeepIfAsked(backend_->renderer(), w_, h_,
                                            std::string("shape-") + scene.name + "-" + size));
    for (int y : {0, h_ / 2, h_ - 1}) {
      for (int x : {0, w_ / 2, w_ - 1}) {
        if (x == w_ / 2 && y == h_ / 2) continue;  // the scene's own middle
        const SDL_Color c = PixelAt(x, y);
        EXPECT_FALSE(c.r > 240 && c.g < 15 && c.b > 240)
            << scene.name << ": nothing drawn at " << x << "," << y;
        // Dimmed under a dialog the felt is dark, but never black.
        EXPECT_GT(c.r + c.g + c.b, 9) << scene.name << ": black at " << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowShapesScreenshotTest,
                         ::testing::Values(Shape{960, 640}, Shape{640, 960}, Shape{1024, 768},
                                           Shape{1920, 820}, Shape{600, 1300}),
                         [](const ::testing::TestParamInfo<Shape>& s) {
                           return std::to_string(s.param.width) + "x" +
                                  std::to_string(s.param.height);
                         });

}  // namespace
}  // namespace mj

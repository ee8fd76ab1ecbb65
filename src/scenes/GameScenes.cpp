/*
 * Fills the world's scene registry with one builder per scene and then opens the first of them by
 * name. Register does the wiring: the builders keep their own copies of the settings and names but
 * only a reference to the connection service and a pointer to the ad network. Launch looks the
 * start scene up in the same name table, so it needs Register to have run before it with equal
 * names. BuildTable is also called by the table scene's builder.
 */
#include "scenes/GameScenes.h"

#include <string>
#include <utility>

#include "app/StartScene.h"
#include "components/WindowSize.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "scenes/GMContent.h"
#include "scenes/LoadingLobbyContent.h"
#include "scenes/LobbyContent.h"
#include "scenes/LoginContent.h"
#include "scenes/OddsContent.h"
#include "scenes/TextRollPanel.h"
#include "scenes/TextRollPanelContent.h"
#include "services/VideoAdsInterstitial.h"
#include "table/Game.h"
#include "table/GameContent.h"
#include "table/overlays/CardTemplateBuilder.h"

namespace mj {
namespace {

// In front of everything the scenes place (the table's cards reach z = -30).
constexpr float kCameraZ = -40.0f;
constexpr int kTableRollOrder = 80;

// Called from the start scene's builder alone. The object is kept across scene changes, so the
// other builders here add no camera, and a second call would leave two.
void AddCamera(World& w) {
  SceneObject& eye = w.CreateObject(std::string(GameScenes::kCameraName));
  eye.SetTag("MainCamera");
  eye.SetLocalPosition({0.0f, 0.0f, kCameraZ});
  eye.AddComponent<Camera>();
  eye.AddComponent<WindowSize>();
  w.DontDestroyOnLoad(eye);
}

// The interstitial a scene shows before it leaves, on the shared ad network.
VideoAdsInterstitial& AddInterstitial(World& w, SceneObject& parent, const AppSettings& settings,
                                      IAdNetwork* ads) {
  auto& ad = w.CreateObject("Ads", &parent).AddComponent<VideoAdsInterstitial>();
  ad.Configure(settings, ads);
  return ad;
}

// Gives a reference in both cases: into the name table for a known scene, or to the static empty
// string when the scene has no row. The builders below copy it into their captures and so do not
// depend on the table's lifetime.
const std::string& NameOf(const SceneNames& names, Scenes scene) {
  static const std::string kNone;
  const SceneNameHolder* row = names.Row(scene);
  return row != nullptr ? row->own : kNone;
}

}  // namespace

void GameScenes::Register(World& world, const AppSettings& settings, NetService& ps,
                          IAdNetwork* ads, const SceneNames& names) {
  CardTemplateBuilder::RegisterAll(world.resources());
  SceneRegistry& scenes = world.scenes();

  scenes.Register(NameOf(names, Scenes::Start),
                  [start = StartScene::Builder(settings, names)](World& w) {
                    AddCamera(w);
                    start(w);
                  });
  scenes.Register(NameOf(names, Scenes::Login), LoginContent::Builder(settings, ps, ads));
  // The loading scene has no row of its own; its name is a field of the lobby's row. A lobby
  // without one gets no loading scene.
  if (const SceneNameHolder* lobby = names.Row(Scenes::Lobby);
      lobby != nullptr && !lobby->loading.empty()) {
    scenes.Register(lobby->loading, LoadingLobbyContent::Builder(settings));
  }
  scenes.Register(NameOf(names, Scenes::Lobby), LobbyContent::Builder(settings, ps, ads));
  scenes.Register(NameOf(names, Scenes::Odds),
                  [&ps, ads, settings, name = NameOf(names, Scenes::Odds)](World& w) {
                    SceneObject& root = w.CreateObject(name);
                    IInterstitial& ad = AddInterstitial(w, root, settings, ads);
                    OddsContent::Build(w, root, ps, &ad, OddsContent::Video::From(settings, ads));
                  });
  scenes.Register(NameOf(names, Scenes::Game),
                  [&ps, ads, settings, name = NameOf(names, Scenes::Game)](World& w) {
                    SceneObject& root = w.CreateObject(name);
                    root.SetActive(false);  // the controller takes its interstitial as it wakes
                    IInterstitial& ad = AddInterstitial(w, root, settings, ads);
                    // The table is built while the root is still inactive, so this pointer is in
                    // place before the controller wakes.
                    BuildTable(w, root, ps).AdsInterstital = &ad;
                    root.SetActive(true);
                  });
  scenes.Register(NameOf(names, Scenes::GM), [&ps, name = NameOf(names, Scenes::GM)](World& w) {
    GMContent::Build(w, w.CreateObject(name), ps);
  });
}

Game& GameScenes::BuildTable(World& world, SceneObject& root, NetService& ps) {
  Game& game = GameContent::Build(world, root, ps);
  // Above the table's dialogs, so a maintenance notice reaches a player in mid-hand.
  TextRollPanel& roll = TextRollPanelContent::Build(world, root, kTableRollOrder);
  // The callback holds the panel by reference, which works because the panel and the game are both
  // built under the same root.
  game.m_TextRollPanel = [&roll](std::string text) { roll.Show(std::move(text)); };
  return game;
}

bool GameScenes::Launch(World& world, const SceneNames& names) {
  return world.scenes().LoadScene(NameOf(names, Scenes::Start));
}

}  // namespace mj

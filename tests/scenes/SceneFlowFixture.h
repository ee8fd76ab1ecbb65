#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "app/AppSettings.h"
#include "app/GameDataManager.h"
#include "app/SceneManager.h"
#include "app/SceneNames.h"
#include "app/StartScene.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "net/NetService.h"
#include "scenes/LoadingLobby.h"
#include "scenes/LoadingLobbyContent.h"

namespace mj::test {

// A headless world running the real scene flow: the start scene, the scenes a test registers,
// and a marker object "<name>Root" for every other row of the default table. The process-wide
// player state is fresh before and after.
class SceneFlowFixture : public ::testing::Test {
 protected:
  SceneFlowFixture() {
    Reset();
    settings.fileCipherKey = "41963158027469318520746913852074";
    RegisterMarkers();
  }
  ~SceneFlowFixture() override { Reset(); }

  static void Reset() {
    SceneManager::gGameData.reset();
    GameDataManager::ResetToStartValues();
    LoadingLobby::show_Board = false;
  }

  World& world() { return run.world(); }
  // Every row's scene as a marker object; a test registers the real ones it needs over them.
  void RegisterMarkers() {
    for (const char* name : {"Login", "Lobby", "Odds", "Game", "GM"}) {
      Register(name, [name](World& w) { w.CreateObject(std::string(name) + "Root"); });
    }
  }
  void Register(std::string name, SceneRegistry::Builder builder) {
    world().scenes().Register(std::move(name), std::move(builder));
  }
  void RegisterLoadingLobby() {
    Register(std::string(LoadingLobbyContent::kName), LoadingLobbyContent::Builder(settings));
  }
  // The engine opens the start scene, which hands over to names.initScene.
  void Launch(SceneNames names = SceneNames::Default()) {
    Register("Start", StartScene::Builder(settings, std::move(names)));
    ASSERT_TRUE(world().scenes().LoadScene("Start"));
  }
  bool IsOpen(const std::string& scene) { return world().scenes().IsOpen(scene); }

  // Steps frames of no time until pred holds or ten seconds of wall time passed: for what waits
  // on a real peer (a web host, a server) and must not run into a frame-time limit meanwhile.
  bool StepUntilAnswered(const std::function<bool()>& pred,
                         const std::function<void()>& alsoEachFrame = {}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (alsoEachFrame) alsoEachFrame();
      run.Step(0.0f);
      std::this_thread::yield();
    }
    return true;
  }

  AppSettings settings;
  NetService service;  // outlives the scenes, as the process's one does
  HeadlessRunner run;
};

}  // namespace mj::test

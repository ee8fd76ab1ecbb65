#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "app/AppSettings.h"
#include "app/GameDataManager.h"
#include "app/SceneLoader.h"
#include "app/SceneManager.h"
#include "app/SceneNames.h"
#include "app/StartScene.h"
#include "engine/Component.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"

namespace mj::test {

// Stands in for the announcement loading scene's controller: releases the waiting switch on
// the first frame in which *release is set.
class ReleasingController : public Component {
 public:
  explicit ReleasingController(const bool* release) : release_(release) {}

 protected:
  void Start() override { SetUpdating(true); }
  void Update() override {
    if (*release_ && !released_) {
      released_ = true;
      SceneManager::ins->StartLoadTargetScene();
    }
  }

 private:
  const bool* release_;
  bool released_ = false;
};

// A headless world with the start scene and a marker scene ("<name>Root") for every row of the
// default table, the announcement loading scene included; the process-wide player state is
// fresh before and after.
class SceneFlowWorld : public ::testing::Test {
 protected:
  SceneFlowWorld() {
    Reset();
    settings.fileCipherKey = "41963158027469318520746913852074";
    for (const char* name : {"Login", "Lobby", "Odds", "Game", "GM"}) {
      Register(name, [name](World& w) { w.CreateObject(std::string(name) + "Root"); });
    }
    Register("LoadingLobby", [this](World& w) {
      w.CreateObject("LoadingLobbyRoot").AddComponent<ReleasingController>(&release);
    });
  }
  ~SceneFlowWorld() override { Reset(); }

  static void Reset() {
    SceneManager::gGameData.reset();
    GameDataManager::ResetToStartValues();
  }

  World& world() { return run.world(); }
  void Register(std::string name, SceneRegistry::Builder builder) {
    world().scenes().Register(std::move(name), std::move(builder));
  }
  // The engine opens the start scene, between frames as a program's main does.
  void Launch(SceneNames names = SceneNames::Default()) {
    Register("Start", StartScene::Builder(settings, std::move(names)));
    ASSERT_TRUE(world().scenes().LoadScene("Start"));
    ASSERT_NE(SceneManager::ins, nullptr);
    ASSERT_NE(SceneLoader::ins, nullptr);
  }

  SceneManager& manager() { return *SceneManager::ins; }
  Status status() { return SceneManager::ins->status(); }
  std::vector<std::string> open() { return world().scenes().openScenes(); }
  bool StepUntilStatus(Status s, int maxFrames = 100) {
    return run.StepUntil([&] { return status() == s; }, maxFrames);
  }
  int CountRoots(const std::string& name) {
    int n = 0;
    for (const auto& r : world().rootObjects()) n += r->name() == name ? 1 : 0;
    return n;
  }

  AppSettings settings;
  bool release = false;  // the loading scene's controller releases the switch once set
  HeadlessRunner run;
};

}  // namespace mj::test

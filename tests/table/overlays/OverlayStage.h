#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameDataManager.h"
#include "engine/AudioClip.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardTemplateBuilder.h"

namespace mj {

// The table scene as the overlays see it: a main camera at the design size, the card pictures, a
// card object template, a canvas at the origin to build under, and clips that load on request
// (the paths asked for are kept). The player state starts fresh and is put back afterwards.
class OverlayStage : public ::testing::Test {
 protected:
  static constexpr const char* kCardTemplate = CardTemplateBuilder::kCardObjPath;
  static constexpr float dt = HeadlessRunner::kFrameTime;

  OverlayStage() {
    GameDataManager::ResetToStartValues();
    CardTemplateBuilder::RegisterAll(world.resources());
    world.resources().SetClipLoader([this](std::string_view path) -> std::optional<AudioClip> {
      clipsLoaded.emplace_back(path);
      return AudioClip{std::string(path), 0.5f};
    });
    SceneObject& eye = world.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.SetLocalPosition({0.0f, 0.0f, -100.0f});
    eye.AddComponent<Camera>();
    canvas = &world.CreateObject("Canvas");
  }
  ~OverlayStage() override { GameDataManager::ResetToStartValues(); }

  // Frames of dt until an accumulator of frame times, as the overlays keep them, reaches limit.
  static int FramesFor(float limit) {
    float t = 0.0f;
    int frames = 0;
    while (t < limit) {
      t += dt;
      ++frames;
    }
    return frames;
  }

  SceneObject& Target(std::string_view name) const {
    SceneObject* o = canvas->FindDescendant(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  // A tap on the centre of the named object, through the camera: it begins in the next frame,
  // which this runs.
  void Tap(std::string_view name) {
    run.TapWorld(Target(name).position().xy());
    run.Step(dt);
  }

  // The picture a card shows ("TongStandCard3"), or "" when it shows none.
  static std::string Shows(const CardObj* card) {
    return card != nullptr && card->picture() != nullptr ? card->picture()->name() : "";
  }

  int Played(std::string_view clip) {
    const std::vector<std::string> played = run.backend().PlayedClips();
    return static_cast<int>(std::count(played.begin(), played.end(), clip));
  }

  HeadlessRunner run;
  World& world = run.world();
  SceneObject* canvas = nullptr;
  std::vector<std::string> clipsLoaded;
};

}  // namespace mj

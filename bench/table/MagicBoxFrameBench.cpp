// Frames of the magic box, the busiest of the table's overlays: its panel, label, stop controls and
// card picture under a camera, with a reel spinning. Reported as microseconds per frame.

#include <benchmark/benchmark.h>

#include <array>

#include "app/GameDataManager.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardTemplateBuilder.h"
#include "table/overlays/MagicBox.h"
#include "table/overlays/MagicBoxContent.h"

namespace mj {
namespace {

constexpr const char* kCardTemplate = CardTemplateBuilder::kCardObjPath;

class Stage {
 public:
  Stage() {
    GameDataManager::ResetToStartValues();
    run.backend().SetKeepDrawList(false);
    World& world = run.world();
    CardTemplateBuilder::RegisterAll(world.resources());
    world.resources().RegisterClip(MagicBox::kStopSound, 0.5f);
    SceneObject& eye = world.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.SetLocalPosition({0.0f, 0.0f, -100.0f});
    eye.AddComponent<Camera>();
    box = &MagicBoxContent::Build(world, world.CreateObject("Canvas"), kCardTemplate);
    std::array<bool, 34> all{};
    all.fill(true);
    box->Show(all);
    run.Step();
  }

  HeadlessRunner run;
  MagicBox* box = nullptr;
};

// The Time column is the frame time in microseconds; "drawn" counts the items of the last frame.
void Report(benchmark::State& state, Stage& stage) {
  state.counters["drawn"] = static_cast<double>(stage.run.world().drawList().items.size());
}

// The kind reel: the label changes every 0.6 s.
void BM_MagicKindReelFrame(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) {
    stage.run.Step(HeadlessRunner::kFrameTime);
  }
  Report(state, stage);
}
BENCHMARK(BM_MagicKindReelFrame)->Unit(benchmark::kMicrosecond);

// The card reel at the frame rate, averaged: one frame in 42 replaces the picture.
void BM_MagicCardReelFrame(benchmark::State& state) {
  Stage stage;
  stage.box->KindEnd();
  for (auto _ : state) {
    stage.run.Step(HeadlessRunner::kFrameTime);
  }
  Report(state, stage);
}
BENCHMARK(BM_MagicCardReelFrame)->Unit(benchmark::kMicrosecond);

// The worst frame of the card reel: every frame is a step, so every frame replaces the picture
// (the old one removed at the end of the frame, the new one copied from its template).
void BM_MagicCardStepFrame(benchmark::State& state) {
  Stage stage;
  stage.box->KindEnd();
  for (auto _ : state) {
    stage.run.Step(MagicBox::kCardStep);
  }
  Report(state, stage);
}
BENCHMARK(BM_MagicCardStepFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mj

// Frames of the tally dialog while it counts the coins won: its panel, pattern lines, total,
// tier and the count that changes every frame. Reported as microseconds per frame.

#include <benchmark/benchmark.h>

#include <limits>
#include <memory>

#include "app/GameDataManager.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "protocol/EndMJ13Data.h"
#include "table/overlays/AccEndDialog.h"
#include "table/overlays/AccEndDialogContent.h"
#include "table/overlays/ITableCommands.h"

namespace mj {
namespace {

class NoCommands : public ITableCommands {
 public:
  void EatBtn() override {}
  void PongBtn() override {}
  void GangBtn() override {}
  void TingBtn() override {}
  void HuBtn() override {}
  void cmdCloseBtn() override {}
  void Eat1Btn() override {}
  void Eat2Btn() override {}
  void Eat3Btn() override {}
  void Gang1Btn() override {}
  void Gang2Btn() override {}
  void Gang3Btn() override {}
  void Gang4Btn() override {}
  void sendDonden() override {}
  void AccExitBtn() override {}
};

// A dialog of seven pattern lines brought to its coin count.
class Stage {
 public:
  Stage()
      : dialog(
            AccEndDialogContent::Build(run.world(), run.world().CreateObject("Game"), commands)) {
    run.backend().SetKeepDrawList(false);
    SceneObject& eye = run.world().CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.SetLocalPosition({0.0f, 0.0f, -100.0f});
    eye.AddComponent<Camera>();
    EndMJ13Data record;
    record.HuPlayerID = 0;
    record.HuCount = 7;
    for (std::uint8_t i = 0; i < 7; ++i) {
      record.HUStringID[i] = static_cast<std::uint8_t>(i + 1);
      record.HUTi[i] = 2;
    }
    dialog.Init(record);
    dialog.Show(false);
    while (dialog.stage() != AccEndDialog::WIN) run.Step(HeadlessRunner::kFrameTime);
  }

  HeadlessRunner run;
  NoCommands commands;
  AccEndDialog& dialog;
};

void BM_TallyCountingFrame(benchmark::State& state) {
  GameDataManager::ResetToStartValues();
  // A large stake, so that a count runs for many frames; a finished one is replaced untimed.
  GameDataManager::g_bet = std::numeric_limits<std::int32_t>::max() / 64;
  auto stage = std::make_unique<Stage>();
  for (auto _ : state) {
    if (stage->dialog.stage() != AccEndDialog::WIN) {
      state.PauseTiming();
      stage = std::make_unique<Stage>();
      state.ResumeTiming();
    }
    stage->run.Step(HeadlessRunner::kFrameTime);
  }
  state.counters["drawn"] = static_cast<double>(stage->run.world().drawList().items.size());
  GameDataManager::ResetToStartValues();
}
BENCHMARK(BM_TallyCountingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mj

#include "app/SceneManager.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "engine/Debug.h"
#include "engine/SceneRegistry.h"
#include "engine/World.h"

namespace mj {

SceneManager::SceneManager(SceneNames sceneNames, AppSettings settings)
    : sceneNames_(std::move(sceneNames)), settings_(std::move(settings)) {}

void SceneManager::Awake() {
  if (ins != nullptr && ins != this) {
    world().Destroy(object());
    return;
  }
  ins = this;

  // Both records are read (or written on first launch) before any other scene runs.
  std::filesystem::path dataDir = world().application().persistentDataPath();
  if (dataDir.empty()) dataDir = settings_.dataDir;
  gGameData = std::make_unique<GameDataManager>();
  gGameData->Start(dataDir, settings_, [](std::string_view line) { Debug::Log(line); });

  world().DontDestroyOnLoad(object());
  if (!sceneNames_.initScene.empty()) world().scenes().LoadScene(sceneNames_.initScene);
}

void SceneManager::OnDestroy() {
  if (ins == this) ins = nullptr;
}

void SceneManager::LoadScene(int idx) {
  if (status_ != Status::None && status_ != Status::Complete) return;
  if (idx < 0 || static_cast<std::size_t>(idx) >= sceneNames_.scenes.size()) return;
  // The routine runs on this persistent object, so it outlives the scenes it replaces.
  StartRoutine(
      [this, s = Switch{sceneNames_.scenes[static_cast<std::size_t>(idx)], Phase::LoadingScene,
                        nullptr}]() mutable { return StepSwitch(s); });
}

void SceneManager::StartLoadTargetScene() {
  if (status_ == Status::None || status_ == Status::Complete) return;
  status_ = Status::Start;
}

void SceneManager::OwnSecne(int value) {
  const int last = static_cast<int>(sceneNames_.scenes.size()) - 1;
  if (value > last) value = last;
  if (value < 0) value = 0;
  own_ = value;
}

bool SceneManager::StepSwitch(Switch& s) {
  SceneRegistry& scenes = world().scenes();
  for (;;) {
    switch (s.phase) {
      case Phase::LoadingScene:
        if (s.row.loading.empty()) {
          s.phase = Phase::TargetScene;
          break;
        }
        status_ = Status::Prepare;
        s.op =
            scenes.LoadSceneAsync(s.row.loading, s.row.isAdditiveLoading ? LoadSceneMode::Additive
                                                                         : LoadSceneMode::Single);
        if (!s.op) {
          // No such scene (the registry logged it): nothing could ever release the target,
          // so go to it directly instead of holding every later switch.
          s.phase = Phase::TargetScene;
          break;
        }
        loadOperation_ = s.op;
        s.phase = Phase::WaitLoadingScene;
        return false;

      case Phase::WaitLoadingScene:
        if (!s.op->isDone()) return false;
        s.phase = Phase::WaitRelease;
        break;

      case Phase::WaitRelease:
        // A release that came while the loading scene was still loading counts here too.
        if (status_ == Status::Prepare) return false;
        s.phase = Phase::TargetScene;
        break;

      case Phase::TargetScene:
        status_ = Status::Loading;
        if (s.row.own.empty()) {
          status_ = Status::None;
          return true;
        }
        s.op = scenes.LoadSceneAsync(s.row.own, LoadSceneMode::Single);
        if (!s.op) {
          // An unknown target ends the switch as a row without one does.
          status_ = Status::None;
          return true;
        }
        loadOperation_ = s.op;
        s.phase = Phase::WaitTargetScene;
        return false;

      case Phase::WaitTargetScene:
        if (!s.op->isDone()) return false;
        status_ = Status::Complete;
        return true;
    }
  }
}

}  // namespace mj

#pragma once

#include <memory>
#include <string>

#include "app/AppSettings.h"
#include "app/GameDataManager.h"
#include "app/SceneNameHolder.h"
#include "app/SceneNames.h"
#include "app/Status.h"
#include "engine/Component.h"
#include "engine/SceneLoading.h"

namespace mj {

// The persistent scene manager of the start scene. The first instance creates the data holder,
// keeps its object across scene changes and opens the table's initial scene; every later switch
// is an asynchronous load of a table row, optionally through a loading scene that holds the
// target until its controller calls StartLoadTargetScene. A later instance (the start scene
// loaded again) destroys its own object.
class SceneManager : public Component {
 public:
  // The running instance, and the data holder it created at launch; the holder stays until the
  // next launch replaces it.
  static inline SceneManager* ins = nullptr;
  static inline std::unique_ptr<GameDataManager> gGameData;

  // sceneNames and settings are the scene's configuration. The record files go to the world's
  // persistent data path, or to settings.dataDir when the world has none.
  SceneManager(SceneNames sceneNames, AppSettings settings);

  // Starts a switch to row idx of the table. Dropped without a trace while a switch is under
  // way (status not None or Complete) and for an index outside the table.
  void LoadScene(int idx);
  // Releases the target load that waits behind a loading scene, also before that scene has
  // finished loading. Ignored outside a switch: a stray Start there would refuse every later
  // request for good.
  void StartLoadTargetScene();
  // Progress of the load in progress or last finished (0 to 1); 0 before the first switch.
  float Progress() const { return loadOperation_ ? loadOperation_->progress() : 0.0f; }
  // Keeps value, clamped to the table's rows, for LoadOwnScene. The name is spelled as the
  // scene loaders call it.
  void OwnSecne(int value);
  void LoadOwnScene() { LoadScene(own_); }

  Status status() const { return status_; }
  int own() const { return own_; }
  const SceneNames& sceneNames() const { return sceneNames_; }
  const std::shared_ptr<SceneLoading>& loadOperation() const { return loadOperation_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  enum class Phase { LoadingScene, WaitLoadingScene, WaitRelease, TargetScene, WaitTargetScene };
  struct Switch {
    SceneNameHolder row;
    Phase phase = Phase::LoadingScene;
    std::shared_ptr<SceneLoading> op;
  };

  // The loading scene (if the row has one) and then the target, one step per frame; true when
  // the switch has ended.
  bool StepSwitch(Switch& s);

  SceneNames sceneNames_;
  AppSettings settings_;
  Status status_ = Status::None;
  std::shared_ptr<SceneLoading> loadOperation_;
  int own_ = 0;
};

}  // namespace mj

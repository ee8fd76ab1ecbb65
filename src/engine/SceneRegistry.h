#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/SceneLoading.h"

namespace mj {

class World;

// Scenes by name. A scene is a builder that creates its content; objects made while it runs
// belong to that scene. Loading Single replaces every open scene (objects marked with
// World::DontDestroyOnLoad stay); Additive opens the scene beside the others.
//
// LoadScene takes effect at the end of the current frame (at once when called between frames,
// after the running builder when called from one);
// LoadSceneAsync spreads the load over loadFrames() frames with a progress value and builds the
// scene at the end of its last frame.
class SceneRegistry {
 public:
  using Builder = std::function<void(World&)>;

  explicit SceneRegistry(World& world) : world_(world) {}
  SceneRegistry(const SceneRegistry&) = delete;
  SceneRegistry& operator=(const SceneRegistry&) = delete;

  void Register(std::string name, Builder builder);
  bool Has(std::string_view name) const;

  // False (with a log line) for a name that was never registered.
  bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  // nullptr (with a log line) for a name that was never registered.
  std::shared_ptr<SceneLoading> LoadSceneAsync(std::string_view name,
                                               LoadSceneMode mode = LoadSceneMode::Single);
  // Closes an open scene and destroys its objects at the end of the frame; false if not open.
  bool UnloadScene(std::string_view name);

  int loadFrames() const { return loadFrames_; }
  void SetLoadFrames(int frames) { loadFrames_ = frames < 1 ? 1 : frames; }

  // The scene new objects go to outside a builder: the last scene loaded Single (or the first
  // additive one when none was).
  std::string activeSceneName() const;
  // Open scenes in load order.
  std::vector<std::string> openScenes() const;
  bool IsOpen(std::string_view name) const;
  // A load or unload is under way or waits for the end of the frame.
  bool busy() const { return !requests_.empty() || !loading_.empty(); }

 private:
  friend class World;
  struct OpenScene {
    int handle;
    std::string name;
  };
  struct Request {
    std::string name;
    LoadSceneMode mode;
    std::shared_ptr<SceneLoading> async;  // empty for a synchronous load
  };

  void Advance();        // async progress, once per frame
  void ApplyRequests();  // end of frame
  void Build(const std::string& name, LoadSceneMode mode);
  int SceneFor(int requested) const;

  World& world_;
  std::map<std::string, Builder, std::less<>> builders_;
  std::vector<OpenScene> open_;
  std::vector<Request> requests_;
  std::vector<std::shared_ptr<SceneLoading>> loading_;
  int activeHandle_ = 0;
  int buildingHandle_ = -1;
  int lastHandle_ = 0;
  int loadFrames_ = 3;
  bool applying_ = false;
};

}  // namespace mj

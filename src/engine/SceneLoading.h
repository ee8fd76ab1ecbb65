#pragma once

#include <string>

namespace mj {

enum class LoadSceneMode { Single, Additive };

// The handle of an asynchronous scene load. progress rises over the frames of the load and stops
// at 0.9 while activation is held back; it is 1 and isDone true once the scene is built.
class SceneLoading {
 public:
  SceneLoading(std::string name, LoadSceneMode mode, int frames)
      : name_(std::move(name)), mode_(mode), frames_(frames < 1 ? 1 : frames) {}

  const std::string& sceneName() const { return name_; }
  LoadSceneMode mode() const { return mode_; }
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  // Holding activation back keeps the load waiting at 0.9 until it is allowed again.
  bool allowSceneActivation() const { return allowActivation_; }
  void SetAllowSceneActivation(bool on) { allowActivation_ = on; }

 private:
  friend class SceneRegistry;
  std::string name_;
  LoadSceneMode mode_;
  int frames_;
  int elapsed_ = 0;
  float progress_ = 0.0f;
  bool allowActivation_ = true;
  bool done_ = false;
};

}  // namespace mj

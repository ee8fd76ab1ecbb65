#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Vector2.h"
#include "engine/World.h"
#include "engine/headless/HeadlessBackend.h"

namespace mj {

// A headless backend with its world, for tests and bots. Without a data directory it makes a
// fresh one under the system's temporary folder and removes it when done.
class HeadlessRunner {
 public:
  static constexpr float kFrameTime = 1.0f / 60.0f;

  explicit HeadlessRunner(std::filesystem::path dataPath = {});
  HeadlessRunner(const HeadlessRunner&) = delete;
  HeadlessRunner& operator=(const HeadlessRunner&) = delete;
  ~HeadlessRunner();

  World& world() { return *world_; }
  HeadlessBackend& backend() { return backend_; }
  const std::filesystem::path& dataPath() const { return dataPath_; }

  void Step(float dt = kFrameTime) { world_->Step(dt); }
  void Steps(int frames, float dt = kFrameTime);
  // Steps until pred holds (checked before each frame) or maxFrames ran; whether it held.
  bool StepUntil(const std::function<bool()>& pred, int maxFrames = 1000, float dt = kFrameTime);

  // Ends the world (as a quit would) and starts a new one on the same data directory and
  // backend; what the old world made is gone, its saved preferences are not.
  World& Restart();

  // Screen pixels of a world point through the main camera (the default camera when none).
  Vector2 ScreenPoint(Vector2 worldPoint) const;
  // A tap on a world point: touch begins on the next frame and ends on the one after.
  void TapWorld(Vector2 worldPoint, int fingerId = 0) {
    backend_.Tap(ScreenPoint(worldPoint), fingerId);
  }
  // Taps the centre of an object, then runs the two frames of the tap.
  void TapObject(const SceneObject& object);

  // The object tree as indented text: name, "(inactive)", component count; for bots and failures.
  std::string DumpTree() const;

 private:
  std::filesystem::path dataPath_;
  bool ownsDataPath_ = false;
  HeadlessBackend backend_;
  std::unique_ptr<World> world_;
};

}  // namespace mj

/*
 * Drives a World over a headless backend: it picks the data directory, steps frames and turns
 * world points into taps. Wherever a world ends, the backend's draw list is cleared next, because
 * its items point into that world. The directory outlives each world, so Restart can carry
 * preferences over.
 */
#include "engine/headless/HeadlessRunner.h"

#include <atomic>
#include <random>
#include <sstream>
#include <system_error>

#include "engine/Debug.h"

namespace mj {

namespace {

std::filesystem::path FreshDataDir() {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path dir =
        base / ("mj-headless-" + std::to_string(rd()) + "-" + std::to_string(attempt));
    // False when the name is already taken as well as on failure, so a directory returned from
    // here is newly made.
    if (std::filesystem::create_directory(dir, ec)) {
      return dir;
    }
  }
  return {};  // preferences then live in memory only
}

void Dump(const SceneObject& o, int depth, std::ostringstream& out) {
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << o.name();
  if (!o.activeSelf()) {
    out << " (inactive)";
  }
  if (!o.components().empty()) {
    out << " [" << o.components().size() << "]";
  }
  out << '\n';
  for (const auto& child : o.children()) {
    Dump(*child, depth + 1, out);
  }
}

}  // namespace

HeadlessRunner::HeadlessRunner(std::filesystem::path dataPath) : dataPath_(std::move(dataPath)) {
  if (dataPath_.empty()) {
    dataPath_ = FreshDataDir();
    // Only a directory made here is removed at the end; one given by the caller is left alone.
    ownsDataPath_ = !dataPath_.empty();
  }
  WorldOptions options;
  options.dataPath = dataPath_;
  world_ = std::make_unique<World>(backend_, options);
}

HeadlessRunner::~HeadlessRunner() {
  // The world saves its preferences as it ends, so this comes before the directory is removed.
  world_.reset();
  backend_.ClearDrawList();
  if (ownsDataPath_) {
    std::error_code ec;
    std::filesystem::remove_all(dataPath_, ec);
  }
}

void HeadlessRunner::Steps(int frames, float dt) {
  for (int i = 0; i < frames; ++i) {
    world_->Step(dt);
  }
}

bool HeadlessRunner::StepUntil(const std::function<bool()>& pred, int maxFrames, float dt) {
  for (int i = 0; i < maxFrames; ++i) {
    if (pred()) {
      return true;
    }
    world_->Step(dt);
  }
  // Checks once more after the last step: with maxFrames 3, pred may run four times.
  return pred();
}

World& HeadlessRunner::Restart() {
  // Ended explicitly first; assigning the new world directly would construct it before the old one
  // had saved.
  world_.reset();
  backend_.ClearDrawList();
  WorldOptions options;
  options.dataPath = dataPath_;
  world_ = std::make_unique<World>(backend_, options);
  return *world_;
}

Vector2 HeadlessRunner::ScreenPoint(Vector2 worldPoint) const {
  return world_->WorldToScreenPoint(Vector3(worldPoint));
}

void HeadlessRunner::TapObject(const SceneObject& object) {
  TapWorld(object.position().xy());
  Steps(2);
}

std::string HeadlessRunner::DumpTree() const {
  std::ostringstream out;
  for (const auto& root : world_->rootObjects()) {
    Dump(*root, 0, out);
  }
  return out.str();
}

}  // namespace mj

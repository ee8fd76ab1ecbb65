#include "engine/SceneRegistry.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/World.h"

namespace mj {

namespace {
// A scene load that loads another scene synchronously from its builder is applied in the same
// end of frame; a chain longer than this is a loop.
constexpr int kMaxChainedLoads = 16;
}  // namespace

void SceneRegistry::Register(std::string name, Builder builder) {
  builders_[std::move(name)] = std::move(builder);
}

bool SceneRegistry::Has(std::string_view name) const { return builders_.contains(name); }

bool SceneRegistry::LoadScene(std::string_view name, LoadSceneMode mode) {
  if (!Has(name)) {
    Debug::Log("SceneRegistry: no scene named " + std::string(name));
    return false;
  }
  requests_.push_back({std::string(name), mode, nullptr});
  // Between frames it happens at once; from a scene builder it waits until that one is done.
  if (!world_.inFrame() && !applying_) {
    ApplyRequests();
    world_.RemoveDestroyed();
  }
  return true;
}

std::shared_ptr<SceneLoading> SceneRegistry::LoadSceneAsync(std::string_view name,
                                                            LoadSceneMode mode) {
  if (!Has(name)) {
    Debug::Log("SceneRegistry: no scene named " + std::string(name));
    return nullptr;
  }
  auto op = std::make_shared<SceneLoading>(std::string(name), mode, loadFrames_);
  loading_.push_back(op);
  return op;
}

bool SceneRegistry::UnloadScene(std::string_view name) {
  for (auto it = open_.begin(); it != open_.end(); ++it) {
    if (it->name == name) {
      const int handle = it->handle;
      open_.erase(it);
      world_.DestroySceneRoots(handle);
      if (activeHandle_ == handle) {
        activeHandle_ = open_.empty() ? handle : open_.front().handle;
      }
      if (!world_.inFrame() && !applying_) {
        world_.RemoveDestroyed();
      }
      return true;
    }
  }
  return false;
}

void SceneRegistry::Advance() {
  for (const auto& op : loading_) {
    if (op->elapsed_ < op->frames_) {
      ++op->elapsed_;
    }
    op->progress_ = 0.9f * static_cast<float>(op->elapsed_) / static_cast<float>(op->frames_);
  }
  // Loads that are ready and allowed are built at this frame's end, in the order started.
  for (auto it = loading_.begin(); it != loading_.end();) {
    const auto& op = *it;
    if (op->elapsed_ >= op->frames_ && op->allowActivation_) {
      requests_.push_back({op->name_, op->mode_, op});
      it = loading_.erase(it);
    } else {
      ++it;
    }
  }
}

void SceneRegistry::ApplyRequests() {
  if (applying_) {
    return;
  }
  applying_ = true;
  for (int round = 0; round < kMaxChainedLoads && !requests_.empty(); ++round) {
    std::vector<Request> batch;
    batch.swap(requests_);
    for (Request& r : batch) {
      Build(r.name, r.mode);
      if (r.async) {
        r.async->progress_ = 1.0f;
        r.async->done_ = true;
      }
    }
  }
  if (!requests_.empty()) {
    Debug::Log("SceneRegistry: scenes keep loading each other; the rest waits for the next frame");
  }
  applying_ = false;
}

void SceneRegistry::Build(const std::string& name, LoadSceneMode mode) {
  const auto it = builders_.find(name);
  if (it == builders_.end()) {
    return;
  }
  if (mode == LoadSceneMode::Single) {
    // The old scenes go first, so that the new one never sees their objects.
    world_.DestroySceneRoots(-1);
    world_.RemoveDestroyed();
    open_.clear();
  }
  const int handle = ++lastHandle_;
  open_.push_back({handle, name});
  if (mode == LoadSceneMode::Single || open_.size() == 1) {
    activeHandle_ = handle;
  }
  const int outer = buildingHandle_;
  buildingHandle_ = handle;
  const Builder builder = it->second;  // a copy: the builder may register scenes
  builder(world_);
  buildingHandle_ = outer;
}

int SceneRegistry::SceneFor(int requested) const {
  if (requested >= 0) {
    return requested;
  }
  return buildingHandle_ >= 0 ? buildingHandle_ : activeHandle_;
}

std::string SceneRegistry::activeSceneName() const {
  for (const auto& s : open_) {
    if (s.handle == activeHandle_) {
      return s.name;
    }
  }
  return {};
}

std::vector<std::string> SceneRegistry::openScenes() const {
  std::vector<std::string> names;
  for (const auto& s : open_) {
    names.push_back(s.name);
  }
  return names;
}

bool SceneRegistry::IsOpen(std::string_view name) const {
  return std::any_of(open_.begin(), open_.end(),
                     [name](const OpenScene& s) { return s.name == name; });
}

}  // namespace mj

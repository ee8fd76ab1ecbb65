/*
 * Finds templates and audio clips by path, making them on demand. Load tries finished templates,
 * then a registered builder; LoadClip tries known clips, then the clip loader. What they make is
 * kept under its path, so later calls get the same pointer until a template is replaced.
 */
#include "engine/Resources.h"

#include "engine/SceneObject.h"
#include "engine/World.h"

namespace mj {

namespace {

// "Sounds/c_click" gives "c_click"; a path without a slash is returned whole.
std::string LastPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

Resources::Resources(World& world) : world_(world) {}

// Defined here because destroying the owned templates needs the full SceneObject type, which the
// header only declares.
Resources::~Resources() = default;

SceneObject& Resources::CreateTemplate(std::string_view path) {
  std::unique_ptr<SceneObject> root = world_.NewObject(LastPart(path), true);
  SceneObject& ref = *root;
  if (auto it = templates_.find(path); it != templates_.end()) {
    retired_.push_back(std::move(it->second));
    it->second = std::move(root);
  } else {
    templates_.emplace(std::string(path), std::move(root));
  }
  return ref;
}

void Resources::RegisterTemplate(std::string_view path, TemplateBuilder builder) {
  builders_.insert_or_assign(std::string(path), std::move(builder));
  // A template already built is retired, so the next Load runs the new builder.
  if (auto it = templates_.find(path); it != templates_.end()) {
    retired_.push_back(std::move(it->second));
    templates_.erase(it);
  }
}

const SceneObject* Resources::Load(std::string_view path) {
  if (const auto it = templates_.find(path); it != templates_.end()) {
    return it->second.get();
  }
  const auto b = builders_.find(path);
  if (b == builders_.end()) {
    return nullptr;
  }
  // The builder is copied because it may register this path again while running, which would
  // overwrite the stored function.
  const TemplateBuilder builder = b->second;
  // The template is stored before it is filled, so a builder that loads its own path gets this
  // root instead of recursing forever.
  SceneObject& root = CreateTemplate(path);
  builder(root);
  return &root;
}

bool Resources::HasTemplate(std::string_view path) const {
  return templates_.contains(path) || builders_.contains(path);
}

void Resources::RegisterClip(std::string_view path, float lengthSeconds) {
  // Sources may hold the clip: an existing one is updated in place.
  if (auto it = clips_.find(path); it != clips_.end()) {
    it->second->length = lengthSeconds;
    return;
  }
  auto clip = std::make_unique<AudioClip>();
  clip->path = std::string(path);
  clip->length = lengthSeconds;
  clips_.emplace(std::string(path), std::move(clip));
}

void Resources::SetClipLoader(ClipLoader loader) { clipLoader_ = std::move(loader); }

const AudioClip* Resources::LoadClip(std::string_view path) {
  if (const auto it = clips_.find(path); it != clips_.end()) {
    return it->second.get();
  }
  if (!clipLoader_) {
    return nullptr;
  }
  std::optional<AudioClip> loaded = clipLoader_(path);
  // A miss is not remembered, so the loader is asked again next time.
  if (!loaded) {
    return nullptr;
  }
  auto clip = std::make_unique<AudioClip>(std::move(*loaded));
  clip->path = std::string(path);
  const AudioClip* ref = clip.get();
  clips_.emplace(std::string(path), std::move(clip));
  return ref;
}

}  // namespace mj

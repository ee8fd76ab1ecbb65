#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AudioClip.h"

namespace mj {

class World;
class SceneObject;

// Templates and clips by resource path ("Prefabs/Card/WanStandCard5", "Sounds/c_click").
// A template is an object tree that never wakes, updates or draws; World::Instantiate copies it.
// Templates can be made up front or built on first load from a registered builder.
class Resources {
 public:
  using TemplateBuilder = std::function<void(SceneObject& root)>;
  using ClipLoader = std::function<std::optional<AudioClip>(std::string_view path)>;

  explicit Resources(World& world);
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;
  ~Resources();

  // A new empty template at path (replacing any earlier one), named after the last path part.
  SceneObject& CreateTemplate(std::string_view path);
  // The builder fills an empty template the first time the path is loaded.
  void RegisterTemplate(std::string_view path, TemplateBuilder builder);
  // The template at path, or nullptr when there is none.
  const SceneObject* Load(std::string_view path);
  bool HasTemplate(std::string_view path) const;

  void RegisterClip(std::string_view path, float lengthSeconds);
  // Asked for a path with no registered clip (e.g. the backend looking in the assets folder).
  void SetClipLoader(ClipLoader loader);
  // The clip at path, or nullptr when there is none. The clip lives as long as the world.
  const AudioClip* LoadClip(std::string_view path);

 private:
  World& world_;
  std::map<std::string, std::unique_ptr<SceneObject>, std::less<>> templates_;
  // Replaced templates stay alive: copies made earlier and callers may still point at them.
  std::vector<std::unique_ptr<SceneObject>> retired_;
  std::map<std::string, TemplateBuilder, std::less<>> builders_;
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;
  ClipLoader clipLoader_;
};

}  // namespace mj

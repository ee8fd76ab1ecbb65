#include "scenes/LoadingLobbyContent.h"

#include <string>
#include <utility>

#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "scenes/LoadingLobby.h"

namespace mj {

LoadingLobby& LoadingLobbyContent::Build(World& world, SceneObject& parent,
                                         const AppSettings& settings) {
  SceneObject& caption = world.CreateObject("caption", &parent);
  caption.AddComponent<TextLabel>(std::string(kCaption));
  return parent.AddComponent<LoadingLobby>(settings.DocumentUrl(LoadingLobby::kBoardPath),
                                           settings.AllowsPlainHttp());
}

SceneRegistry::Builder LoadingLobbyContent::Builder(AppSettings settings) {
  return [settings = std::move(settings)](World& w) {
    Build(w, w.CreateObject(std::string(kName)), settings);
  };
}

}  // namespace mj

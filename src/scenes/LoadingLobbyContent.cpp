/*
 * Fills a parent object with a backdrop and a gold caption, then adds the controller, which is
 * given the board's address and the plain-HTTP permission from the settings; the builder runs the
 * same steps under a fresh root object.
 */
#include "scenes/LoadingLobbyContent.h"

#include <string>
#include <utility>

#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "scenes/LoadingLobby.h"
#include "table/TableLayoutContent.h"
#include "table/overlays/UiLook.h"

namespace mj {

LoadingLobby& LoadingLobbyContent::Build(World& world, SceneObject& parent,
                                         const AppSettings& settings) {
  UiLook::Backdrop(world, parent, TableLayoutContent::kBackSprite,
                   TableLayoutContent::kBackSurround);
  SceneObject& caption = world.CreateObject("caption", &parent);
  auto& text = caption.AddComponent<TextLabel>(std::string(kCaption));
  text.SetFontSize(36);
  text.SetColor(UiLook::kGold);
  return parent.AddComponent<LoadingLobby>(settings.DocumentUrl(LoadingLobby::kBoardPath),
                                           settings.AllowsPlainHttp());
}

SceneRegistry::Builder LoadingLobbyContent::Builder(AppSettings settings) {
  // The closure owns the settings, so it can run long after the caller's copy is gone.
  return [settings = std::move(settings)](World& w) {
    Build(w, w.CreateObject(std::string(kName)), settings);
  };
}

}  // namespace mj

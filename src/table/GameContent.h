#pragma once

#include <string_view>

#include "engine/Vector3.h"

namespace mj {

class Button;
class Game;
class NetService;
class SceneObject;
class World;

// The table scene's content: the controller with the cards, the touch areas, the overlays, the
// ready marks, the countdown and the two dialogs it is given, wired to its commands. The card
// templates must be registered (CardTemplateBuilder::RegisterAll).
class GameContent {
 public:
  static constexpr std::string_view kExitPrompt = "確定要離開牌桌嗎?";
  static constexpr std::string_view kConErrPrompt = "與伺服器斷線";
  static constexpr std::string_view kConfirmCaption = "確定";
  static constexpr std::string_view kCancelCaption = "取消";
  static constexpr Vector3 kTingmarkPlace{-4.4f, -2.6f, -12.0f};
  static constexpr Vector3 kETingmarkPlace{4.4f, 2.5f, -12.0f};
  static constexpr Vector3 kTimeBoxPlace{6.4f, 1.0f, -15.0f};
  static constexpr Vector3 kDialogPlace{0.0f, 0.0f, -30.0f};

  // Builds under parent (active) and starts the controller; ps is the connection service.
  static Game& Build(World& world, SceneObject& parent, NetService& ps);

  // The dialogs' buttons, for tests and for the scene's own look.
  static Button* ConfirmButton(const SceneObject& dialog);
  static Button* CancelButton(const SceneObject& dialog);
};

}  // namespace mj

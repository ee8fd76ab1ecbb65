#pragma once

#include <string_view>

#include "engine/Vector3.h"

namespace mj {

class ComDialog;
class ITableCommands;
class SceneObject;
class World;

// The command dialog's scene content: a panel "cmdDialog" under the table's parent object with
// the exchange prompt, the five action buttons, the three chow and four kong variant buttons and
// the close control, each button wired to its operation of the table controller. Inside the
// panel positions and sizes are in design pixels (960 x 640 on screen); the panel itself sits
// low on the table, above this player's hand. The dialog starts hidden.
class ComDialogContent {
 public:
  // The panel's place under parent (world units) and its scale: one design pixel.
  static constexpr Vector3 kPlace{0.0f, -1.1f, -20.0f};
  static constexpr float kPixel = 1.0f / 64.0f;

  static constexpr std::string_view kPrompt = "請點選要交換的牌";
  static constexpr std::string_view kCloseCaption = "關閉";

  // commands must outlive the dialog; cardTemplatePath names the template of a card object (an
  // object with a CardObj) that the pictures are copied from.
  static ComDialog& Build(World& world, SceneObject& parent, ITableCommands& commands,
                          std::string_view cardTemplatePath);
};

}  // namespace mj

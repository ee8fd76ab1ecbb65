#pragma once

#include "engine/Vector3.h"

namespace mj {

class AccEndDialog;
class ITableCommands;
class SceneObject;
class World;

// The tally dialog on a design-pixel canvas "AccEndCanvas": a panel with the pattern texts, the
// total, the tier, the coins won with their coin, a firework and the exit button "ExitBtn", which
// takes the player back to the bet table. Everything starts hidden but the exit button, which
// shows with the panel.
class AccEndDialogContent {
 public:
  static constexpr float kPanelWidth = 800.0f;
  static constexpr float kPanelHeight = 600.0f;
  static constexpr Vector3 kExitPosition{330.0f, 250.0f, -1.0f};
  static constexpr float kExitWidth = 110.0f;
  static constexpr float kExitHeight = 56.0f;
  static constexpr int kSortOrder = 55;

  static AccEndDialog& Build(World& world, SceneObject& parent, ITableCommands& commands);
};

}  // namespace mj

#pragma once

#include "engine/Vector3.h"

namespace mj {

class DondenBtn;
class ITableCommands;
class SceneObject;
class World;

// The table's donden button: a backing with the label "DondenText" on it and a touch area, hidden
// until the table offers an exchange; a press asks the table controller for one.
class DondenBtnContent {
 public:
  // The label until the first exchange.
  static constexpr const char* kFirstLabel = "交換5";
  // Right of the player's hand, clear of the discards (world units).
  static constexpr Vector3 kPosition{6.4f, -2.3f, -20.0f};
  static constexpr float kWidth = 1.2f;
  static constexpr float kHeight = 0.6f;
  // Over the exchange animation's panel and cards, which play while the button stays offered.
  static constexpr int kSortOrder = 52;

  static DondenBtn& Build(World& world, SceneObject& parent, ITableCommands& commands);
};

}  // namespace mj

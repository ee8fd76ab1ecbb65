#pragma once

#include "engine/Color.h"
#include "engine/Vector2.h"

namespace mj {

class Image;
class SceneObject;
class SpriteRenderer;
class World;

// The shared look of the scenes' controls: one palette, the raised button face, the gold frame
// and drop shadow of a panel, the dimming behind a dialog and the cloth behind a scene. Sizes
// are in the units of the object given, which may be design pixels or world units.
class UiLook {
 public:
  static constexpr const char* kButtonSprite = "ui/button";
  static constexpr const char* kCoinSprite = "ui/coin";
  static constexpr const char* kGemSprite = "ui/gem";

  static constexpr Color kGold{1.0f, 0.84f, 0.42f, 1.0f};
  static constexpr Color kSilver{0.85f, 0.88f, 0.92f, 1.0f};
  static constexpr Color kRuby{0.95f, 0.25f, 0.35f, 1.0f};
  // The action a screen is about, and every other button.
  static constexpr Color kPrimary{0.86f, 0.30f, 0.14f, 1.0f};
  static constexpr Color kSecondary{0.14f, 0.50f, 0.54f, 1.0f};
  static constexpr Color kShadow{0.0f, 0.0f, 0.0f, 0.45f};
  static constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.55f};
  // The two tones of the cloth behind a scene without a table.
  static constexpr Color kClothTop{0.02f, 0.34f, 0.33f, 1.0f};
  static constexpr Color kClothBottom{0.30f, 0.05f, 0.03f, 1.0f};

  // Gives a button object its raised face of size, tinted color.
  static Image& ButtonFace(SceneObject& button, Vector2 size, int sortOrder,
                           const Color& color = kSecondary);
  // Puts a gold frame and a drop shadow round the panel object (its picture of size, centred).
  static void Frame(SceneObject& panel, Vector2 size, int sortOrder);
  // Dims the whole screen under a dialog, below sortOrder.
  static void Dim(SceneObject& dialog, int sortOrder);
  // The cloth picture spriteId behind everything of a scene, in the cloth's two tones, with the
  // seamless picture surroundId repeated round it to the window's edges.
  static SpriteRenderer& Backdrop(World& world, SceneObject& parent, const char* spriteId,
                                  const char* surroundId);
  // A wallet icon (kCoinSprite or kGemSprite) of size, tinted.
  static Image& Icon(SceneObject& parent, const char* spriteId, Vector2 at, float size,
                     const Color& color, int sortOrder);
};

}  // namespace mj

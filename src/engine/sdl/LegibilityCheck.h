#pragma once

#include <string>
#include <vector>

#include "engine/sdl/SdlBackend.h"

namespace mj {

class SceneObject;
class World;

// One thing a player cannot read or reach, in what a frame drew.
struct LegibilityFault {
  std::string object;  // the path of names from the scene's root
  std::string text;    // the text concerned, if any
  std::string rule;    // "glyph-size", "leaves-panel", "overlap", "shows-through", "off-window"
  std::string detail;
};

// Checks a frame the SDL backend drew (its draw trace) against the rules of a readable screen:
// every visible text's glyphs at least kMinGlyphPixels design pixels tall, inside the panel that
// holds it (a picture of its own object or its nearest ancestor, or an ancestor's child "Panel";
// else the window), clear of every other visible text, and not showing through a see-through panel
// drawn over it; and every control inside the window. A text or card under an opaque panel of
// another part of the screen is hidden and counts as neither.
class LegibilityCheck {
 public:
  static constexpr float kMinGlyphPixels = 14.0f;

  static std::vector<LegibilityFault> Run(const World& world, const std::vector<DrawnItem>& drawn,
                                          int screenWidth, int screenHeight,
                                          float pixelsPerDesignPixel);
  static std::string PathOf(const SceneObject& object);
  // "object \"text\": rule (detail)"
  static std::string Describe(const LegibilityFault& fault);
};

}  // namespace mj

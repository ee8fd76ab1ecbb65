#pragma once

#include <SDL.h>

namespace mj {

// Draws the table cloth behind the table scene: felt with a soft light in the middle, a fine
// grain and a rim round the edge. It is drawn in light neutral tones because the scene tints it
// with its material colours (the top with one, the bottom with the other); untinted it reads as
// a pale cloth.
class TableArt {
 public:
  static constexpr const char* kSpriteId = "table/back";
  // The design screen, 960 x 640 pixels at 64 pixels a world unit.
  static constexpr int kWidth = 960;
  static constexpr int kHeight = 640;
  static constexpr float kUnits = 64.0f;

  // A new RGBA32 surface of width x height (the caller frees it); nullptr when SDL cannot make
  // one.
  static SDL_Surface* Cloth(int width, int height);
};

}  // namespace mj

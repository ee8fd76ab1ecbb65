#pragma once

#include <SDL.h>

namespace mj {

// Draws the table cloth behind the table scene: felt with a soft light in the middle, a fine
// grain and a rim round the edge of the design screen, and beyond that rim, on the left and the
// right, a dark band of felt, so that windows wider than the design (up to kCoverWidth) still
// show cloth to their edges; beyond that and above and below, the scene repeats a tile of the
// same felt. The height stays the design's, so the two tints keep their place on the screen. It is drawn in light neutral tones because the scene tints it with its material
// colours (the top with one, the bottom with the other); untinted it reads as a pale cloth.
class TableArt {
 public:
  static constexpr const char* kSpriteId = "table/back";
  // The design screen, 960 x 640 pixels at 64 pixels a world unit.
  static constexpr int kWidth = 960;
  static constexpr int kHeight = 640;
  static constexpr float kUnits = 64.0f;
  // The width of the whole picture: 24 world units, enough for a 2.4 : 1 window.
  static constexpr int kCoverWidth = 1536;

  // A new RGBA32 surface of width x height (the caller frees it), the design picture of
  // height * 3 / 2 pixels in its middle; nullptr when SDL cannot make one.
  static SDL_Surface* Cloth(int width, int height);

  // The plain dark felt of the side bands as a square tile that repeats without a seam, laid
  // round the cloth out to the edges of windows of any other shape. Its side (world units)
  // divides the cloth's height, so that rows of tiles meet the cloth's top and bottom edges.
  static constexpr const char* kFeltSpriteId = "table/felt";
  static constexpr int kFeltUnits = 5;
  // A new RGBA32 surface of size x size; nullptr when SDL cannot make one.
  static SDL_Surface* Felt(int size);
};

}  // namespace mj

#pragma once

#include "Canvas.h"

namespace mj {

// The pictures of the interface, drawn in greys so that a sprite's colour tints them: a raised
// button face, a coin and a gem for the wallet.
class UiArt {
 public:
  // Pixel sizes; the button is stretched to each button's rectangle.
  static constexpr int kButtonWidth = 240;
  static constexpr int kButtonHeight = 88;
  static constexpr int kIconSize = 64;

  static Canvas Button();
  static Canvas Coin();
  static Canvas Gem();
};

}  // namespace mj

#include "UiArt.h"

namespace mj {

Canvas UiArt::Button() {
  constexpr float w = kButtonWidth;
  constexpr float h = kButtonHeight;
  constexpr float r = h * 0.32f;
  Canvas c(kButtonWidth, kButtonHeight);
  // A dark rim, a face lit from above and a lighter band along the top edge.
  c.RoundRect(0.0f, 0.0f, w, h, r, Rgba{0.38f, 0.38f, 0.38f, 1.0f});
  c.RoundRectGradient(3.0f, 3.0f, w - 3.0f, h - 3.0f, r - 3.0f, Rgba{1.0f, 1.0f, 1.0f, 1.0f},
                      Rgba{0.66f, 0.66f, 0.66f, 1.0f});
  c.RoundRectGradient(8.0f, 6.0f, w - 8.0f, h * 0.48f, r - 6.0f, Rgba{1.0f, 1.0f, 1.0f, 0.55f},
                      Rgba{1.0f, 1.0f, 1.0f, 0.0f});
  return c;
}

Canvas UiArt::Coin() {
  constexpr float s = kIconSize;
  Canvas c(kIconSize, kIconSize);
  c.Circle(s / 2, s / 2, s / 2 - 1.0f, Rgba{0.55f, 0.55f, 0.55f, 1.0f});
  c.Circle(s / 2, s / 2, s / 2 - 5.0f, Rgba{0.95f, 0.95f, 0.95f, 1.0f});
  c.Ring(s / 2, s / 2, s / 2 - 11.0f, s / 2 - 15.0f, Rgba{0.62f, 0.62f, 0.62f, 1.0f});
  c.Circle(s * 0.38f, s * 0.36f, s * 0.09f, Rgba{1.0f, 1.0f, 1.0f, 1.0f});
  return c;
}

Canvas UiArt::Gem() {
  constexpr float s = kIconSize;
  Canvas c(kIconSize, kIconSize);
  // A cut stone from rounded facets: a dark outline, the body and a light table on top.
  c.RoundRect(6.0f, 10.0f, s - 6.0f, s - 8.0f, 12.0f, Rgba{0.45f, 0.45f, 0.45f, 1.0f});
  c.RoundRectGradient(10.0f, 14.0f, s - 10.0f, s - 12.0f, 9.0f, Rgba{1.0f, 1.0f, 1.0f, 1.0f},
                      Rgba{0.6f, 0.6f, 0.6f, 1.0f});
  c.RoundRect(18.0f, 18.0f, s - 18.0f, 30.0f, 4.0f, Rgba{1.0f, 1.0f, 1.0f, 0.8f});
  return c;
}

}  // namespace mj

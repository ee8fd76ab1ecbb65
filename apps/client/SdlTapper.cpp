/*
 * Turns a tap in renderer pixels into SDL mouse events in window coordinates. Tap presses and
 * starts a counter; AfterFrame counts its calls and pushes the release.
 */
#include "client/SdlTapper.h"

#include <SDL.h>

namespace mj {
namespace {

void Push(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

}  // namespace

void SdlTapper::Tap(Vector2 screen) {
  int w = 0;
  int h = 0;
  int outW = 0;
  int outH = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_Renderer* renderer = SDL_GetRenderer(window_);
  if (renderer == nullptr || SDL_GetRendererOutputSize(renderer, &outW, &outH) != 0) {
    outW = w;
    outH = h;
  }
  const float sx = outW > 0 ? static_cast<float>(w) / static_cast<float>(outW) : 1.0f;
  const float sy = outH > 0 ? static_cast<float>(h) / static_cast<float>(outH) : 1.0f;
  const int x = static_cast<int>(screen.x * sx);
  // Flips y to SDL's top-left origin and scales it: with 1200 output pixels on a window 600 high,
  // 300 becomes 450.
  const int y = static_cast<int>((static_cast<float>(outH) - screen.y) * sy);
  // AfterFrame takes the release point from SDL's mouse state, so the pointer has to be moved to
  // the tap.
  SDL_WarpMouseInWindow(window_, x, y);
  Push(SDL_MOUSEBUTTONDOWN, x, y);
  pressedFrames_ = 0;
}

void SdlTapper::AfterFrame() {
  if (pressedFrames_ < 0) return;
  // The first call after a press counts to 1; the second releases.
  if (++pressedFrames_ < 2) return;
  int x = 0;
  int y = 0;
  SDL_GetMouseState(&x, &y);
  Push(SDL_MOUSEBUTTONUP, x, y);
  pressedFrames_ = -1;
}

}  // namespace mj

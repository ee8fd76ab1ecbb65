#pragma once

#include "engine/Vector2.h"

struct SDL_Window;

namespace mj {

// Taps for the automatic player in a window: a left button press at the point now and its
// release after the next frame, through SDL's own event queue, so the backend reads them as a
// person's clicks.
class SdlTapper {
 public:
  explicit SdlTapper(SDL_Window* window) : window_(window) {}

  // screen: the backend's pixels, origin at the bottom left.
  void Tap(Vector2 screen);
  // After each frame: releases a press of the frame before.
  void AfterFrame();

 private:
  SDL_Window* window_;
  int pressedFrames_ = -1;  // frames since the press; -1 when none is held
};

}  // namespace mj

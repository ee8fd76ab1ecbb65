#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <string>

namespace mj {

// The screenshot tests' way to keep what they drew: with MJ_SHOT_DIR set, the renderer's
// picture goes there as <name>.png, to look at.
class ScreenshotFile {
 public:
  // False only when a picture was asked for and could not be read back.
  static bool KeepIfAsked(SDL_Renderer* renderer, int width, int height, const std::string& name) {
    const char* dir = std::getenv("MJ_SHOT_DIR");
    if (dir == nullptr) return true;
    SDL_Surface* shot =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (shot == nullptr) return false;
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch);
    IMG_SavePNG(shot, (std::string(dir) + "/" + name + ".png").c_str());
    SDL_FreeSurface(shot);
    return true;
  }
};

}  // namespace mj

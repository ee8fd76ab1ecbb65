/*
 * Tries the asset locations in order of precedence, ending with a path fixed at build time that is
 * returned unchecked.
 */
#include "engine/sdl/AssetPaths.h"

#include <SDL.h>

#include <cstdlib>
#include <system_error>

namespace mj {

std::filesystem::path AssetPaths::BuildTree() { return MJ_BUILD_ASSETS_DIR; }

std::filesystem::path AssetPaths::Default() {
  if (const char* env = std::getenv("MJ_ASSETS_DIR"); env != nullptr && *env != '\0') {
    return env;
  }
  if (char* base = SDL_GetBasePath(); base != nullptr) {
    const std::filesystem::path beside = std::filesystem::path(base) / ".." / "assets";
    // SDL allocated this string; beside already holds its own copy.
    SDL_free(base);
    std::error_code ec;
    // One known file stands for the whole folder.
    if (std::filesystem::is_regular_file(beside / "cards" / "sprites.txt", ec)) {
      return beside.lexically_normal();
    }
  }
  return BuildTree();
}

}  // namespace mj

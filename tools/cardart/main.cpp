// Generates the card pictures for the SDL backend: cardart <output dir> <font file>.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "TileArt.h"
#include "engine/sdl/CjkFont.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: cardart <output dir> [font file]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::path font = argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::path();
  if (font.empty()) {
    font = mj::CjkFont::Find(mj::CjkFont::DefaultPaths(true));
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "cardart: cannot make %s\n", dir.c_str());
    return 1;
  }
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "cardart: SDL_ttf: %s\n", TTF_GetError());
    return 1;
  }
  int rc = 0;
  // Large glyphs: the canvas scales them down, which keeps the strokes smooth.
  TTF_Font* f = mj::CjkFont::Open(font, 160);
  if (f == nullptr) {
    std::fprintf(stderr, "cardart: cannot open the CJK font '%s' (Debian fonts-noto-cjk)\n",
                 font.c_str());
    rc = 1;
  } else {
    mj::TileArt art(f);
    rc = art.WriteAll(dir) ? 0 : 1;
    TTF_CloseFont(f);
  }
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  return rc;
}

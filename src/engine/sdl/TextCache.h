#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/TextLabel.h"

namespace mj {

// Label texts rendered white through SDL_ttf (tinted when drawn) and kept between frames: a
// label that does not change costs one copy per frame. Entries unused for a while are dropped.
class TextCache {
 public:
  struct Rendered {
    SDL_Texture* texture = nullptr;
    int w = 0;
    int h = 0;
    // Where the glyphs put ink, in the texture's pixels, and the tallest glyph's height: what a
    // reader sees, rather than the line box round it.
    SDL_Rect ink{0, 0, 0, 0};
    int glyphHeight = 0;
  };

  TextCache(SDL_Renderer* renderer, std::filesystem::path fontPath);
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;
  ~TextCache();

  bool hasFont() const { return !fontPath_.empty(); }
  // The text at pixelSize (clamped to 4..256), lines aligned as given; empty on failure.
  Rendered Get(std::string_view text, int pixelSize, TextAlign align);
  // Call once per frame: drops what was not used in the last few hundred frames.
  void EndFrame();
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Rendered r;
    std::uint64_t lastUsed = 0;
  };
  using Key = std::tuple<std::string, int, int>;

  // The one open face, set to pixelSize: every size shares it, since each open face of a CJK
  // font holds megabytes of tables.
  TTF_Font* FontAt(int pixelSize);
  static int TallestGlyph(TTF_Font* font, std::string_view text);
  static SDL_Rect InkOf(SDL_Surface* surface);
  void Evict(bool full);

  SDL_Renderer* renderer_;
  std::filesystem::path fontPath_;
  long faceIndex_ = 0;
  TTF_Font* font_ = nullptr;
  int fontSize_ = 0;
  bool fontFailed_ = false;
  std::map<Key, Entry, std::less<>> entries_;
  std::uint64_t frame_ = 0;
};

}  // namespace mj

#pragma once

#include <SDL_ttf.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Canvas.h"

namespace mj {

// Draws the card pictures: per posture the tile body, the tinted part behind it and the tinted
// back; the 34 card motifs; and the table cloth (TableArt). Writes one PNG per sprite id and a
// manifest "sprites.txt" with lines "<id> <file> <width> <height>", sizes in world units (a card is
// 0.65 wide).
class TileArt {
 public:
  static constexpr float kPixelsPerUnit = 128.0f;  // twice the design size's 64

  explicit TileArt(TTF_Font* font) : font_(font) {}

  // False (with a line on stderr) when a picture could not be drawn or written.
  bool WriteAll(const std::filesystem::path& dir);

 private:
  struct Entry {
    std::string id;
    std::string file;
    float width;
    float height;
  };

  bool Save(const Canvas& canvas, const std::string& id, float width, float height,
            const std::filesystem::path& dir);
  bool Save(SDL_Surface* picture, const std::string& id, float width, float height,
            const std::filesystem::path& dir);
  static std::string FileOf(const std::string& id);
  void DrawFace(Canvas& c, const std::string& name);
  void DrawText(Canvas& c, const char* utf8, float x0, float y0, float x1, float y1, Rgba colour);
  void DrawDots(Canvas& c, int n);
  void DrawSticks(Canvas& c, int n);

  TTF_Font* font_;
  std::vector<Entry> entries_;
};

}  // namespace mj

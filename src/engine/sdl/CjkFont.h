#pragma once

#include <SDL_ttf.h>

#include <filesystem>
#include <string>
#include <vector>

namespace mj {

// Finds and opens the Traditional Chinese face of a Noto CJK collection. A .ttc holds several
// regional faces; the TC one draws the glyph shapes used in Taiwan and Hong Kong.
class CjkFont {
 public:
  // The usual places of the Debian fonts-noto-cjk files, sans first.
  static std::vector<std::filesystem::path> DefaultPaths(bool bold);
  // The first of paths that exists; empty when none does.
  static std::filesystem::path Find(const std::vector<std::filesystem::path>& paths);
  // Opens path at pointSize, picking the face whose family ends in " TC" (else face 0); nullptr
  // when the file cannot be read.
  static TTF_Font* Open(const std::filesystem::path& path, int pointSize);
  // The face index of the TC face in path (0 when none is marked TC or the file is unreadable).
  static long TcFaceIndex(const std::filesystem::path& path);
};

}  // namespace mj

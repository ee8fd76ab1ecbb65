/*
 * Chooses a font file from a list of candidates and opens one face of it through SDL_ttf. An empty
 * path stands for no font: Find returns it when no candidate exists, and Open answers it with
 * null.
 */
#include "engine/sdl/CjkFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string_view>
#include <system_error>

namespace mj {

std::vector<std::filesystem::path> CjkFont::DefaultPaths(bool bold) {
  const std::string weight = bold ? "Bold" : "Regular";
  // Order is preference. The later entries are Regular whatever the weight, so a bold request can
  // still find a font.
  return {
      "/usr/share/fonts/opentype/noto/NotoSansCJK-" + weight + ".ttc",
      "/usr/share/fonts/opentype/noto/NotoSerifCJK-" + weight + ".ttc",
      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
      "/usr/share/fonts/truetype/noto/NotoSansCJK-Regular.ttc",
      "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc",
  };
}

std::filesystem::path CjkFont::Find(const std::vector<std::filesystem::path>& paths) {
  for (const auto& p : paths) {
    std::error_code ec;
    if (!p.empty() && std::filesystem::is_regular_file(p, ec)) {
      return p;
    }
  }
  return {};
}

long CjkFont::TcFaceIndex(const std::filesystem::path& path) {
  // FreeType alone reads a face's names; opening each face through SDL_ttf would also build
  // its shaping tables, several milliseconds a face at start-up.
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    return 0;
  }
  // Face 0 is the answer whenever the file can't be read or no face matches.
  long found = 0;
  FT_Face face = nullptr;
  // A negative index only asks FreeType how many faces the file has; that handle is released
  // before the real faces are opened.
  if (FT_New_Face(library, path.c_str(), -1, &face) == 0) {
    const long faces = face->num_faces;
    FT_Done_Face(face);
    for (long i = 0; i < faces; ++i) {
      if (FT_New_Face(library, path.c_str(), i, &face) != 0) {
        continue;
      }
      const bool tc =
          face->family_name != nullptr && std::string_view(face->family_name).ends_with(" TC");
      // The name belongs to the face, so it is compared before this call.
      FT_Done_Face(face);
      if (tc) {
        found = i;
        break;
      }
    }
  }
  FT_Done_FreeType(library);
  return found;
}

TTF_Font* CjkFont::Open(const std::filesystem::path& path, int pointSize) {
  if (path.empty()) {
    return nullptr;
  }
  return TTF_OpenFontIndex(path.c_str(), pointSize, TcFaceIndex(path));
}

}  // namespace mj

#include "engine/sdl/CjkFont.h"

#include <string_view>
#include <system_error>

namespace mj {

std::vector<std::filesystem::path> CjkFont::DefaultPaths(bool bold) {
  const std::string weight = bold ? "Bold" : "Regular";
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
  TTF_Font* probe = TTF_OpenFontIndex(path.c_str(), 12, 0);
  if (probe == nullptr) {
    return 0;
  }
  const long faces = TTF_FontFaces(probe);
  TTF_CloseFont(probe);
  for (long i = 0; i < faces; ++i) {
    TTF_Font* f = TTF_OpenFontIndex(path.c_str(), 12, i);
    if (f == nullptr) {
      continue;
    }
    const char* family = TTF_FontFaceFamilyName(f);
    const bool tc = family != nullptr && std::string_view(family).ends_with(" TC");
    TTF_CloseFont(f);
    if (tc) {
      return i;
    }
  }
  return 0;
}

TTF_Font* CjkFont::Open(const std::filesystem::path& path, int pointSize) {
  if (path.empty()) {
    return nullptr;
  }
  return TTF_OpenFontIndex(path.c_str(), pointSize, TcFaceIndex(path));
}

}  // namespace mj

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mj {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

// A screenshot in the X window dump format that xwd writes (ZPixmap, true colour, 24 or 32 bits
// a pixel), decoded to RGB. Rows from the top.
class XwdImage {
 public:
  // Nothing when the bytes are not such a dump (or are cut short).
  static std::optional<XwdImage> Decode(const std::vector<std::uint8_t>& bytes);
  static std::optional<XwdImage> Load(const std::filesystem::path& file);

  int width() const { return width_; }
  int height() const { return height_; }
  Rgb At(int x, int y) const { return px_[static_cast<std::size_t>(y * width_ + x)]; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Rgb> px_;
};

}  // namespace mj

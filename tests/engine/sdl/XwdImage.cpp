/*
 * Turns the bytes of an X window dump into RGB values that can be looked up by position. Load
 * reads a whole file and passes it to Decode, which reads the big-endian header, turns away
 * layouts it does not handle, and then converts pixel by pixel through Channel. The size checks
 * come before the first pixel is read, because the loops index the bytes without checks of their
 * own.
 */
#include "XwdImage.h"

#include <bit>
#include <fstream>
#include <iterator>

namespace mj {
namespace {

constexpr std::size_t kHeaderFields = 25;

std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// Moves the masked bits down to bit 0 and scales them to 0..255. Mask 0xF800 gives shift 11 and
// max 31, so a field of 16 becomes 16 * 255 / 31 = 131. A zero mask returns early, since max would
// otherwise be a zero divisor.
int Channel(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) {
    return 0;
  }
  const int shift = std::countr_zero(mask);
  const std::uint32_t max = mask >> shift;
  return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

std::optional<XwdImage> XwdImage::Decode(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < kHeaderFields * 4) {
    return std::nullopt;
  }
  std::uint32_t h[kHeaderFields];
  for (std::size_t i = 0; i < kHeaderFields; ++i) {
    h[i] = Be32(&bytes[i * 4]);
  }
  const std::uint32_t headerSize = h[0], version = h[1], format = h[2], width = h[4], height = h[5],
                      byteOrder = h[7], bpp = h[11], bytesPerLine = h[12], ncolors = h[19];
  if (version != 7 || format != 2 || (bpp != 32 && bpp != 24) || width == 0 || height == 0 ||
      width > 16384 || height > 16384 || bytesPerLine < width * (bpp / 8) || ncolors > 65536) {
    return std::nullopt;
  }
  // Pixels follow the header and 12 bytes per colour map entry. The sum is 64-bit so that a huge
  // headerSize cannot wrap round and pass the check below.
  const std::uint64_t dataAt = std::uint64_t{headerSize} + std::uint64_t{ncolors} * 12;
  if (dataAt + std::uint64_t{bytesPerLine} * height > bytes.size()) {
    return std::nullopt;
  }
  XwdImage img;
  img.width_ = static_cast<int>(width);
  img.height_ = static_cast<int>(height);
  img.px_.resize(std::size_t{width} * height);
  const std::size_t step = bpp / 8;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = &bytes[dataAt + std::uint64_t{y} * bytesPerLine];
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = row + x * step;
      std::uint32_t v = 0;
      // Builds v from its most significant byte down: with 4-byte pixels and byteOrder 0 it takes
      // p[3], p[2], p[1], p[0].
      for (std::size_t k = 0; k < step; ++k) {
        // byteOrder 0: least significant byte first.
        const std::size_t at = byteOrder == 0 ? step - 1 - k : k;
        v = (v << 8) | p[at];
      }
      img.px_[std::size_t{y} * width + x] = {Channel(v, h[14]), Channel(v, h[15]),
                                             Channel(v, h[16])};
    }
  }
  return img;
}

std::optional<XwdImage> XwdImage::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  return Decode(bytes);
}

}  // namespace mj

#include "TableArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mj {
namespace {

constexpr int kRim = 18;     // the dark band round the edge
constexpr int kBevel = 3;    // its light inner lip
constexpr int kLineAt = 34;  // a thin line printed on the cloth inside the rim
constexpr int kLineWidth = 2;
constexpr float kBandShade = 0.36f;  // the felt beyond the rim, at the sides

// Repeatable noise in -1..1 per pixel, so every build draws the same picture.
float Grain(int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^
                    static_cast<std::uint32_t>(y) * 0xd8163841u ^ 0x9e3779b9u;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xffffu) / 32767.5f - 1.0f;
}

// The brightness of a pixel of the cloth, before the grain.
float Shade(int x, int y, int width, int height) {
  const int edge = std::min({x, y, width - 1 - x, height - 1 - y});
  if (edge < kRim) {
    // Darker towards the outside, like a rounded rim.
    const float t = static_cast<float>(edge) / static_cast<float>(kRim);
    return 0.42f + 0.16f * t;
  }
  if (edge < kRim + kBevel) return 0.92f;
  // A light in the middle falling off towards the corners.
  const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width) * 2.0f - 1.0f;
  const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * 2.0f - 1.0f;
  const float d2 = (u * u + v * v) * 0.5f;
  float shade = 0.96f - 0.2f * d2;
  if (edge >= kLineAt && edge < kLineAt + kLineWidth) shade *= 0.82f;
  return shade;
}

std::uint8_t Channel(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// The fine grain and a coarser weave of the felt, both faint. Per-pixel noise has no pattern
// that could show where one copy of a tile meets the next.
float Nap(int x, int y) { return 0.018f * Grain(x, y) + 0.012f * Grain(x / 3, y / 3 + 7919); }

// A pixel of the cloth's colour at brightness s: barely green, so the tints keep their own.
void Put(std::uint8_t* o, float s) {
  o[0] = Channel(s * 0.97f);
  o[1] = Channel(s);
  o[2] = Channel(s * 0.98f);
  o[3] = 255;
}

}  // namespace

SDL_Surface* TableArt::Cloth(int width, int height) {
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (out == nullptr) return nullptr;
  const int design = std::min(width, height * kWidth / kHeight);
  const int left = (width - design) / 2;
  for (int y = 0; y < height; ++y) {
    auto* row = static_cast<std::uint8_t*>(out->pixels) + y * out->pitch;
    for (int x = 0; x < width; ++x) {
      const int dx = x - left;
      // Beyond the rim, plain dark felt.
      const float s = dx < 0 || dx >= design ? kBandShade : Shade(dx, y, design, height);
      Put(row + x * 4, s + Nap(x, y));
    }
  }
  return out;
}

SDL_Surface* TableArt::Felt(int size) {
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  if (out == nullptr) return nullptr;
  for (int y = 0; y < size; ++y) {
    auto* row = static_cast<std::uint8_t*>(out->pixels) + y * out->pitch;
    for (int x = 0; x < size; ++x) {
      Put(row + x * 4, kBandShade + Nap(x, y));
    }
  }
  return out;
}

}  // namespace mj

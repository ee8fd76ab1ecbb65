/*
 * Rasterises simple shapes and glyphs into a buffer of float samples and writes the result as a
 * PNG. Each shape boils down to a bounding box and an inside test handed to Fill, which visits the
 * samples in the box and passes the hits to Blend. Blend composites over what is already there, so
 * the order of drawing calls decides what stays visible. SavePng reads the buffer without changing
 * it, averaging each kSuper by kSuper block into one pixel.
 */
#include "Canvas.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace mj {

// The buffer starts fully transparent, with kSuper * kSuper samples of four floats for each pixel,
// 64 floats in all. The members are initialised in the order the class declares them, so sw_ and
// sh_ must stay declared before px_.
Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      sw_(width * kSuper),
      sh_(height * kSuper),
      px_(static_cast<std::size_t>(sw_) * static_cast<std::size_t>(sh_) * 4, 0.0f) {}

// Source-over on premultiplied samples: c comes with straight colour and is multiplied by its
// alpha here. White at alpha 0.5 over an empty sample stores 0.5 in all four channels. There is no
// bounds check, so sx and sy must lie inside the buffer, which Fill's clipping ensures.
void Canvas::Blend(int sx, int sy, Rgba c, float coverage) {
  const float a = c.a * coverage;
  float* p = &px_[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(sw_) +
                   static_cast<std::size_t>(sx)) *
                  4];
  p[0] = c.r * a + p[0] * (1.0f - a);
  p[1] = c.g * a + p[1] * (1.0f - a);
  p[2] = c.b * a + p[2] * (1.0f - a);
  p[3] = a + p[3] * (1.0f - a);
}

// Inside gets the sample's centre in output pixels and may alter the colour, which is reset to c
// for each sample. Sample 0 has its centre at 0.5 / 4 = 0.125.
template <class Inside>
void Canvas::Fill(float x0, float y0, float x1, float y1, const Inside& inside, Rgba c) {
  // Rounding outwards keeps partly covered samples in the loop, where the inside test decides. A
  // box wholly off the canvas leaves an empty range.
  const int sx0 = std::max(0, static_cast<int>(std::floor(x0 * kSuper)));
  const int sy0 = std::max(0, static_cast<int>(std::floor(y0 * kSuper)));
  const int sx1 = std::min(sw_, static_cast<int>(std::ceil(x1 * kSuper)));
  const int sy1 = std::min(sh_, static_cast<int>(std::ceil(y1 * kSuper)));
  for (int sy = sy0; sy < sy1; ++sy) {
    for (int sx = sx0; sx < sx1; ++sx) {
      const float x = (static_cast<float>(sx) + 0.5f) / kSuper;
      const float y = (static_cast<float>(sy) + 0.5f) / kSuper;
      Rgba colour = c;
      if (inside(x, y, colour)) {
        Blend(sx, sy, colour, 1.0f);
      }
    }
  }
}

namespace {

// Measures the distance to the nearest point of the rectangle shrunk by r, so only the corners are
// cut. In a box 0..10 with r = 2, (0.5, 0.5) is 1.5 away from (2, 2) on both axes, and 4.5 > 4
// puts it outside. The radius must not exceed half the shorter side, as std::clamp needs ordered
// bounds.
bool InRoundRect(float x, float y, float x0, float y0, float x1, float y1, float r) {
  if (x < x0 || x > x1 || y < y0 || y > y1) {
    return false;
  }
  const float cx = std::clamp(x, x0 + r, x1 - r);
  const float cy = std::clamp(y, y0 + r, y1 - r);
  const float dx = x - cx;
  const float dy = y - cy;
  return dx * dx + dy * dy <= r * r;
}

Rgba Mix(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

}  // namespace

void Canvas::RoundRect(float x0, float y0, float x1, float y1, float radius, Rgba c) {
  Fill(
      x0, y0, x1, y1,
      [&](float x, float y, Rgba&) { return InRoundRect(x, y, x0, y0, x1, y1, radius); }, c);
}

void Canvas::RoundRectGradient(float x0, float y0, float x1, float y1, float radius, Rgba top,
                               Rgba bottom) {
  Fill(
      x0, y0, x1, y1,
      [&](float x, float y, Rgba& colour) {
        // The lower limit on the height avoids a division by zero for a flat box.
        colour = Mix(top, bottom, std::clamp((y - y0) / std::max(1e-3f, y1 - y0), 0.0f, 1.0f));
        return InRoundRect(x, y, x0, y0, x1, y1, radius);
      },
      top);
}

// With an inner radius of 0 the ring's second test always holds, which leaves a full disc.
void Canvas::Circle(float cx, float cy, float radius, Rgba c) { Ring(cx, cy, radius, 0.0f, c); }

void Canvas::Ring(float cx, float cy, float outer, float inner, Rgba c) {
  Fill(
      cx - outer, cy - outer, cx + outer, cy + outer,
      [&](float x, float y, Rgba&) {
        const float d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d2 <= outer * outer && d2 >= inner * inner;
      },
      c);
}

void Canvas::Glyphs(const SDL_Surface* glyphs, float x0, float y0, float x1, float y1, Rgba c) {
  // alphaAt reads whole 32-bit pixels, so other depths are turned away.
  if (glyphs == nullptr || glyphs->format->BytesPerPixel != 4) {
    return;
  }
  // The ink's bounding box, so that the glyph's own side bearings do not shift it.
  const auto alphaAt = [glyphs](int x, int y) {
    const auto* row = static_cast<const Uint8*>(glyphs->pixels) + y * glyphs->pitch;
    const Uint32 v = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRGBA(v, glyphs->format, &r, &g, &b, &a);
    return static_cast<float>(a) / 255.0f;
  };
  // The box starts inside out. If no pixel has ink, ix1 stays at -1, below ix0, and nothing is
  // drawn.
  int ix0 = glyphs->w, iy0 = glyphs->h, ix1 = -1, iy1 = -1;
  for (int y = 0; y < glyphs->h; ++y) {
    for (int x = 0; x < glyphs->w; ++x) {
      if (alphaAt(x, y) > 0.02f) {
        ix0 = std::min(ix0, x);
        iy0 = std::min(iy0, y);
        ix1 = std::max(ix1, x);
        iy1 = std::max(iy1, y);
      }
    }
  }
  if (ix1 < ix0) {
    return;
  }
  const float inkW = static_cast<float>(ix1 - ix0 + 1);
  const float inkH = static_cast<float>(iy1 - iy0 + 1);
  // The tighter side sets the scale: ink of 20 x 10 in a 40 x 40 box gets min(2, 4) = 2, becomes
  // 40 x 20 and is moved down by 10.
  const float scale = std::min((x1 - x0) / inkW, (y1 - y0) / inkH);
  const float ox = x0 + ((x1 - x0) - inkW * scale) * 0.5f;
  const float oy = y0 + ((y1 - y0) - inkH * scale) * 0.5f;
  Fill(
      ox, oy, ox + inkW * scale, oy + inkH * scale,
      [&](float x, float y, Rgba& colour) {
        // Bilinear sample of the glyph's alpha.
        const float gx = (x - ox) / scale + static_cast<float>(ix0) - 0.5f;
        // The half pixel aligns the sample with pixel centres, so the middle of the first scaled
        // ink pixel lands exactly on ix0 or iy0.
        const float gy = (y - oy) / scale + static_cast<float>(iy0) - 0.5f;
        const int gx0 = std::clamp(static_cast<int>(std::floor(gx)), 0, glyphs->w - 1);
        const int gy0 = std::clamp(static_cast<int>(std::floor(gy)), 0, glyphs->h - 1);
        const int gx1 = std::min(gx0 + 1, glyphs->w - 1);
        const int gy1 = std::min(gy0 + 1, glyphs->h - 1);
        const float fx = std::clamp(gx - static_cast<float>(gx0), 0.0f, 1.0f);
        const float fy = std::clamp(gy - static_cast<float>(gy0), 0.0f, 1.0f);
        const float top = alphaAt(gx0, gy0) * (1 - fx) + alphaAt(gx1, gy0) * fx;
        const float bottom = alphaAt(gx0, gy1) * (1 - fx) + alphaAt(gx1, gy1) * fx;
        const float a = top * (1 - fy) + bottom * fy;
        colour.a = c.a * a;
        return a > 0.0f;
      },
      c);
}

bool Canvas::SavePng(const std::filesystem::path& file) const {
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
  if (out == nullptr) {
    return false;
  }
  constexpr float kArea = kSuper * kSuper;
  for (int y = 0; y < height_; ++y) {
    auto* row = static_cast<Uint8*>(out->pixels) + y * out->pitch;
    for (int x = 0; x < width_; ++x) {
      float sum[4] = {0, 0, 0, 0};
      for (int sy = y * kSuper; sy < (y + 1) * kSuper; ++sy) {
        for (int sx = x * kSuper; sx < (x + 1) * kSuper; ++sx) {
          const float* p = &px_[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(sw_) +
                                 static_cast<std::size_t>(sx)) *
                                4];
          for (int k = 0; k < 4; ++k) {
            sum[k] += p[k];
          }
        }
      }
      // The sums are premultiplied, so empty samples do not darken an edge, and PNG wants straight
      // colour, hence the division by alpha. With 8 of 16 samples opaque red, alpha is 0.5 and red
      // is 8 / 16 / 0.5 = 1.
      const float a = sum[3] / kArea;
      Uint8* o = row + x * 4;
      for (int k = 0; k < 3; ++k) {
        const float straight = a > 0.0f ? sum[k] / kArea / a : 0.0f;
        o[k] = static_cast<Uint8>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255.0f));
      }
      o[3] = static_cast<Uint8>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
    }
  }
  const bool ok = IMG_SavePNG(out, file.c_str()) == 0;
  SDL_FreeSurface(out);
  return ok;
}

}  // namespace mj

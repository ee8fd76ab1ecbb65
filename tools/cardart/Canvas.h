#pragma once

#include <SDL.h>

#include <filesystem>
#include <vector>

namespace mj {

struct Rgba {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;
};

// A picture drawn with hard-edged shapes at four times its size and averaged down when saved,
// which gives smooth edges without an anti-aliasing rasteriser. Coordinates are in output pixels,
// origin top left.
class Canvas {
 public:
  static constexpr int kSuper = 4;

  Canvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  void RoundRect(float x0, float y0, float x1, float y1, float radius, Rgba c);
  // A rounded rectangle whose colour runs from top to bottom.
  void RoundRectGradient(float x0, float y0, float x1, float y1, float radius, Rgba top,
                         Rgba bottom);
  void Circle(float cx, float cy, float radius, Rgba c);
  void Ring(float cx, float cy, float outer, float inner, Rgba c);
  // Draws the coverage of a glyph surface (its alpha) in colour c, scaled to fit the box
  // keeping its aspect, centred in it.
  void Glyphs(const SDL_Surface* glyphs, float x0, float y0, float x1, float y1, Rgba c);

  // Averages down and writes a PNG; false on failure.
  bool SavePng(const std::filesystem::path& file) const;

 private:
  template <class Inside>
  void Fill(float x0, float y0, float x1, float y1, const Inside& inside, Rgba c);
  void Blend(int sx, int sy, Rgba c, float coverage);

  int width_;
  int height_;
  int sw_;
  int sh_;
  std::vector<float> px_;  // premultiplied RGBA at the super size
};

}  // namespace mj

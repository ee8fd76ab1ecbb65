#pragma once

#include <string>
#include <utility>

#include "engine/Renderer.h"

namespace mj {

enum class TextAlign { Left, Center, Right };

// A line (or lines) of UTF-8 text drawn at its object's position. The font size is in points at
// the design size; the backend scales it with the object's world scale.
class TextLabel : public Cloneable<TextLabel, Renderer> {
 public:
  TextLabel() = default;
  explicit TextLabel(std::string text) : text_(std::move(text)) {}

  DrawKind drawKind() const override { return DrawKind::Text; }

  const std::string& text() const { return text_; }
  void SetText(std::string text) { Change(text_, std::move(text)); }
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size) { Change(fontSize_, size); }
  TextAlign alignment() const { return align_; }
  void SetAlignment(TextAlign a) { Change(align_, a); }

 private:
  std::string text_;
  int fontSize_ = 24;
  TextAlign align_ = TextAlign::Center;
};

}  // namespace mj

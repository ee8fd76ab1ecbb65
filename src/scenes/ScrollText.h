#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"

namespace mj {

class TextLabel;

// A long text shown a window of lines at a time in the label given, so that it stays inside
// its panel: the text is broken into lines of at most `columns` full-width characters (two
// narrow ones count as one), and `rows` of them are shown. The mouse wheel and a finger dragged
// up or down move the window; so do ScrollBy and the panel's buttons.
class ScrollText : public Cloneable<ScrollText> {
 public:
  ScrollText() = default;
  ScrollText(TextLabel* label, int columns, int rows, float lineHeight)
      : label_(label), columns_(columns), rows_(rows), lineHeight_(lineHeight) {}

  void SetText(const std::string& text);
  // Moves the window by n lines (down for n > 0), within the text.
  void ScrollBy(int n);
  int firstLine() const { return first_; }
  int lineCount() const { return static_cast<int>(lines_.size()); }
  int rows() const { return rows_; }
  // Breaks text into lines of at most columns full-width characters.
  static std::vector<std::string> Wrap(const std::string& text, int columns);

  void OnCloned(const CloneMap& map) override;

 protected:
  void Awake() override { SetUpdating(true); }
  void Update() override;

 private:
  void Render();

  TextLabel* label_ = nullptr;
  int columns_ = 28;
  int rows_ = 8;
  float lineHeight_ = 32.0f;  // design pixels a dragged line takes
  std::vector<std::string> lines_;
  int first_ = 0;
  float dragged_ = 0.0f;  // design pixels dragged not yet turned into lines
  bool dragging_ = false;
  float lastY_ = 0.0f;
};

}  // namespace mj

/*
 * Breaks a text into lines once and shows a window of them in a label. SetText fills lines_ and
 * goes back to the top; Update turns wheel and drag input into whole lines for ScrollBy, which
 * clamps first_ and renders again only when it changed.
 */
#include "scenes/ScrollText.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"

namespace mj {
namespace {

// Lines one wheel step moves.
constexpr int kWheelLines = 3;

}  // namespace

std::vector<std::string> ScrollText::Wrap(const std::string& text, int columns) {
  std::vector<std::string> lines;
  std::string line;
  int halfWidths = 0;
  // Counted in half widths: 28 columns give 56. At least one column is kept, so that a wide
  // character fits on an empty line.
  const int limit = std::max(1, columns) * 2;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      halfWidths = 0;
      ++i;
      continue;
    }
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const int width = n == 1 ? 1 : 2;
    // Breaking only when the next character would overflow means that a newline after an exactly
    // full line adds no blank line.
    if (halfWidths + width > limit) {
      lines.push_back(std::move(line));
      line.clear();
      halfWidths = 0;
    }
    line.append(text, i, n);
    halfWidths += width;
    i += n;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

void ScrollText::SetText(const std::string& text) {
  lines_ = Wrap(text, columns_);
  first_ = 0;
  Render();
}

void ScrollText::ScrollBy(int n) {
  const int last = std::max(0, lineCount() - rows_);
  const int next = std::clamp(first_ + n, 0, last);
  if (next != first_) {
    first_ = next;
    Render();
  }
}

void ScrollText::Render() {
  if (label_ == nullptr) return;
  std::string shown;
  const int end = std::min(lineCount(), first_ + rows_);
  for (int i = first_; i < end; ++i) {
    if (i > first_) shown += '\n';
    shown += lines_[static_cast<std::size_t>(i)];
  }
  label_->SetText(std::move(shown));
}

void ScrollText::Update() {
  const Input& in = world().input();
  if (in.wheel() != 0.0f) {
    ScrollBy(-static_cast<int>(std::lround(in.wheel())) * kWheelLines);
  }
  if (in.touchCount() != 1) {
    dragging_ = false;
    return;
  }
  const Touch& t = in.GetTouch(0);
  // Design pixels: the camera shows 640 of them from top to bottom.
  const float y = world().ScreenToWorldPoint(t.position).y * 64.0f;
  // The second test restarts the drag from the finger's present place after a spell with two
  // touches, so the text does not jump.
  if (t.phase == TouchPhase::Began || !dragging_) {
    dragging_ = true;
    dragged_ = 0.0f;
    lastY_ = y;
    return;
  }
  // Dragging the text up shows the lines below.
  dragged_ += y - lastY_;
  lastY_ = y;
  // Truncated towards zero, with the rest kept: at 32 per line, a drag of 70 moves two lines and
  // leaves 6 for the next frame.
  const int lines = static_cast<int>(dragged_ / lineHeight_);
  if (lines != 0) {
    dragged_ -= static_cast<float>(lines) * lineHeight_;
    ScrollBy(lines);
  }
  if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) dragging_ = false;
}

void ScrollText::OnCloned(const CloneMap& map) { label_ = map.MapAs(label_); }

}  // namespace mj

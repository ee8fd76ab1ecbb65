/*
 * Shows a list of options below the object's box and turns a click into a chosen value. Show
 * builds the rows as child objects, OptionAt finds the clicked row by arithmetic from the same box
 * and itemHeight_, and Hide removes the list again. The value is clamped to the options wherever
 * it is set, and the caption follows it.
 */
#include "engine/Dropdown.h"

#include <algorithm>
#include <cmath>

#include "engine/BoxCollider2D.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"

namespace mj {

void Dropdown::SetOptions(std::vector<std::string> options) {
  options_ = std::move(options);
  const int last = static_cast<int>(options_.size()) - 1;
  // With no options last is -1; raising it to 0 keeps the clamp's bounds in order and gives value
  // 0.
  value_ = std::clamp(value_, 0, std::max(last, 0));
  if (expanded_) {
    Hide();  // the rows no longer match
  }
  RefreshCaption();
}

void Dropdown::AddOption(std::string option) {
  options_.push_back(std::move(option));
  RefreshCaption();
}

void Dropdown::SetValue(int v) {
  const int last = static_cast<int>(options_.size()) - 1;
  v = std::clamp(v, 0, std::max(last, 0));
  if (v == value_) {
    return;
  }
  value_ = v;
  RefreshCaption();
  // Listeners run last, so they see the new value and caption.
  onValueChanged_.Invoke(v);
}

void Dropdown::SetValueWithoutNotify(int v) {
  const int last = static_cast<int>(options_.size()) - 1;
  value_ = std::clamp(v, 0, std::max(last, 0));
  RefreshCaption();
}

void Dropdown::Show() {
  if (options_.empty() || !isActiveAndEnabled() || expanded_) {
    return;
  }
  expanded_ = true;
  world().ui().OpenDropdown(*this);
  const auto* box = object().GetComponent<BoxCollider2D>();
  // Without a collider the rows have no width and start at the object's origin.
  const Vector2 size = box != nullptr ? box->size() : Vector2{1.0f, 0.0f};
  const Vector2 offset = box != nullptr ? box->offset() : Vector2{};
  const float bottom = offset.y - size.y * 0.5f;
  SceneObject& list = object().CreateChild("List");
  for (std::size_t i = 0; i < options_.size(); ++i) {
    SceneObject& row = list.CreateChild(std::to_string(i));
    // Half a row is added because the position is the row's centre. With a box of height 1, no
    // offset and itemHeight_ 0.5, bottom is -0.5 and the first two rows sit at -0.75 and -1.25.
    row.SetLocalPosition({offset.x, bottom - itemHeight_ * (static_cast<float>(i) + 0.5f), 0.0f});
    auto& back = row.AddComponent<Image>(std::string(), Vector2{size.x, itemHeight_});
    back.SetColor(static_cast<int>(i) == value_ ? Color{0.85f, 0.85f, 0.85f, 1.0f}
                                                : Color::White());
    back.SetSortingOrder(listOrder_);
    auto& text = row.AddComponent<TextLabel>(options_[i]);
    text.SetColor(Color::Black());
    // One order above the row's background, so the text is drawn over it.
    text.SetSortingOrder(listOrder_ + 1);
  }
  list_ = &list;
}

void Dropdown::Hide() {
  expanded_ = false;
  world().ui().CloseDropdown(*this);
  if (SceneObject* list = list_) {
    // Cleared before Destroy, so a repeated Hide finds no list to destroy.
    list_ = nullptr;
    world().Destroy(*list);
  }
}

int Dropdown::OptionAt(Vector2 worldPoint) const {
  if (!expanded_ || itemHeight_ <= 0.0f) {
    return -1;
  }
  const auto* box = object().GetComponent<BoxCollider2D>();
  if (box == nullptr) {
    return -1;
  }
  const Vector3 local = object().InverseTransformPoint(Vector3(worldPoint));
  if (std::fabs(local.x - box->offset().x) > box->size().x * 0.5f) {
    return -1;
  }
  const float bottom = box->offset().y - box->size().y * 0.5f;
  // Points at or above the box's lower edge belong to the caption area, which also keeps the row
  // number from going negative.
  if (local.y >= bottom) {
    return -1;
  }
  // With bottom -0.5 and itemHeight_ 0.5, a local y of -1.1 gives 1.2 and so row 1.
  const int row = static_cast<int>(std::floor((bottom - local.y) / itemHeight_));
  return row < static_cast<int>(options_.size()) ? row : -1;
}

void Dropdown::SetCaptionText(TextLabel* label) {
  caption_ = label;
  RefreshCaption();
}

// A caption inside the copied tree becomes its copy; one outside stays shared with the original.
void Dropdown::OnCloned(const CloneMap& map) { caption_ = map.MapAs(caption_); }

void Dropdown::OnPointerClick(Vector2 worldPoint) {
  if (!expanded_) {
    Show();
    return;
  }
  // Read before Hide, because OptionAt answers -1 once the list is closed. Hide in turn precedes
  // SetValue, so listeners find the dropdown closed; a click on no row just closes it.
  const int row = OptionAt(worldPoint);
  Hide();
  if (row >= 0) {
    SetValue(row);
  }
}

void Dropdown::RefreshCaption() {
  // With no options the caption keeps its last text.
  if (caption_ != nullptr && value_ >= 0 && value_ < static_cast<int>(options_.size())) {
    caption_->SetText(options_[static_cast<std::size_t>(value_)]);
  }
}

}  // namespace mj

#pragma once

#include <string>
#include <vector>

#include "engine/Selectable.h"
#include "engine/Signal.h"
#include "engine/Transient.h"

namespace mj {

class TextLabel;

// A choice among a list of texts. A click on a collapsed drop-down opens its list; while open, a
// click picks the option under the touch: the list is drawn downwards from the control, one row
// of itemHeight world units per option (the first row just below the control's collider). A click
// outside the rows closes the list unchanged. The caption label, when set, shows the chosen text.
// While open, the list is a child object "List" with one row per option (a backing Image and a
// TextLabel, drawn at listSortingOrder), so every backend draws it like any other content.
class Dropdown : public Cloneable<Dropdown, Selectable> {
 public:
  const std::vector<std::string>& options() const { return options_; }
  void SetOptions(std::vector<std::string> options);
  void AddOption(std::string option);

  int value() const { return value_; }
  // Picks an option; values outside the list are clamped to it. Listeners hear of a change.
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  Signal<int>& onValueChanged() { return onValueChanged_; }

  bool isExpanded() const { return expanded_; }
  void Show();
  void Hide();
  int listSortingOrder() const { return listOrder_; }
  void SetListSortingOrder(int order) { listOrder_ = order; }
  SceneObject* listObject() const { return list_; }
  float itemHeight() const { return itemHeight_; }
  void SetItemHeight(float h) { itemHeight_ = h; }
  // The option row under a world point of an open list, or -1.
  int OptionAt(Vector2 worldPoint) const;

  TextLabel* captionText() const { return caption_; }
  void SetCaptionText(TextLabel* label);

  void OnCloned(const CloneMap& map) override;

 protected:
  void OnPointerClick(Vector2 worldPoint) override;

 private:
  void OnControlDisable() final { Hide(); }
  void RefreshCaption();

  std::vector<std::string> options_;
  int value_ = 0;
  Transient<bool> expanded_;
  float itemHeight_ = 0.5f;
  TextLabel* caption_ = nullptr;
  int listOrder_ = 1000;
  Transient<SceneObject*> list_;
  Signal<int> onValueChanged_;
};

}  // namespace mj

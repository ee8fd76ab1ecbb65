#pragma once

namespace mj {

class SceneObject;
class Button;

// One tab of a TabControl: the button that selects it and the panel it shows.
class TabControlEntry {
 public:
  TabControlEntry() = default;
  TabControlEntry(SceneObject* panel, Button* tab) : panel_(panel), tab_(tab) {}

  SceneObject* Panel() const { return panel_; }
  Button* Tab() const { return tab_; }

  bool operator==(const TabControlEntry&) const = default;

 private:
  SceneObject* panel_ = nullptr;
  Button* tab_ = nullptr;
};

}  // namespace mj

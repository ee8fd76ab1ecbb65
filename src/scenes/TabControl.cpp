/*
 * Shows one panel of a set at a time and disables the tab of the panel shown. Start hooks up the
 * tabs and selects the first entry; clicks then lead to SelectTab. Listeners reach the control
 * through self_, which is nulled when it is destroyed.
 */
#include "scenes/TabControl.h"

#include <utility>

#include "engine/Button.h"
#include "engine/SceneObject.h"

namespace mj {

TabControl::TabControl(std::vector<TabControlEntry> initial)
    : entries(std::move(initial)), self_(std::make_shared<TabControl*>(this)) {}

// The copy needs a self_ of its own: with a shared one, destroying either control would cut off
// the other's listeners. The copied entries are remapped in OnCloned.
TabControl::TabControl(const TabControl& other)
    : Cloneable(other), entries(other.entries), self_(std::make_shared<TabControl*>(this)) {}

TabControl::~TabControl() { *self_ = nullptr; }

void TabControl::OnCloned(const CloneMap& map) {
  for (TabControlEntry& e : entries) {
    SceneObject* panel = e.Panel() != nullptr ? map.Map(e.Panel()) : nullptr;
    Button* tab = e.Tab() != nullptr ? map.MapAs(e.Tab()) : nullptr;
    e = TabControlEntry(panel, tab);
  }
}

void TabControl::OnDestroy() { *self_ = nullptr; }

void TabControl::Start() {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (Button* tab = entries[i].Tab()) {
      // By index: entries added later may move the list.
      tab->onClick().AddListener([weak = std::weak_ptr<TabControl*>(self_), i]() {
        if (auto self = weak.lock(); self && *self != nullptr) {
          (*self)->SelectTab((*self)->entries[i]);
        }
      });
    }
  }
  if (!entries.empty()) {
    SelectTab(entries[0]);
  }
}

void TabControl::SelectTab(const TabControlEntry& selectedEntry) {
  // A copy: the reference may point into the list being walked.
  const TabControlEntry selected = selectedEntry;
  // Selecting an entry that is not in the list hides every panel and leaves all tabs clickable.
  for (const TabControlEntry& e : entries) {
    const bool on = e == selected;
    if (e.Panel() != nullptr) {
      e.Panel()->SetActive(on);
    }
    if (e.Tab() != nullptr) {
      e.Tab()->SetInteractable(!on);
    }
  }
}

}  // namespace mj

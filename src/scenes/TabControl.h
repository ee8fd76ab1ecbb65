#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "scenes/TabControlEntry.h"

namespace mj {

// A tab bar: pressing an entry's tab shows its panel and hides the others. The entries given
// when the control is made are wired when the scene starts and the first is selected.
class TabControl : public Cloneable<TabControl> {
 public:
  explicit TabControl(std::vector<TabControlEntry> entries = {});
  TabControl(const TabControl& other);
  ~TabControl() override;

  // Appends an entry; it gets no click handler and is not selected.
  void AddEntry(TabControlEntry entry) { entries.push_back(entry); }
  const std::vector<TabControlEntry>& Entries() const { return entries; }

  void OnCloned(const CloneMap& map) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void SelectTab(const TabControlEntry& selectedEntry);

  std::vector<TabControlEntry> entries;
  // The tab buttons may outlive the control; their handlers check this before calling back.
  std::shared_ptr<TabControl*> self_;
};

}  // namespace mj

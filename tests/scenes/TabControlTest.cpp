/*
 * Checks that the tab control shows the panel of the selected tab alone and that this tab cannot
 * be pressed again. MakeEntry puts a tab and its panel into the world, the control is given the
 * entries, and State turns them into a short string to compare. The selection is made in the first
 * frame, so a test has to call Step after adding the control and before pressing a tab.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "scenes/TabControl.h"

namespace mj {
namespace {

class TabControlTest : public ::testing::Test {
 protected:
  // The entry holds pointers to the panel and the button, so copies of it show the same state. The
  // tab centres lie 2 units apart: x is -3, -1 and 1 for i = 0, 1 and 2.
  TabControlEntry MakeEntry(int i) {
    SceneObject& tab = world.CreateObject("tab" + std::to_string(i));
    tab.SetLocalPosition({-3.0f + 2.0f * static_cast<float>(i), 4.0f, 0.0f});
    tab.AddComponent<BoxCollider2D>(Vector2{1.5f, 0.8f});
    auto& button = tab.AddComponent<Button>();
    SceneObject& panel = world.CreateObject("panel" + std::to_string(i));
    return {&panel, &button};
  }

  // Which panels show and which tabs can be pressed, e.g. "1:- 0:+ 0:+".
  std::string State(const std::vector<TabControlEntry>& entries) const {
    std::string s;
    for (const TabControlEntry& e : entries) {
      s += s.empty() ? "" : " ";
      s += e.Panel()->activeSelf() ? "1:" : "0:";
      s += e.Tab()->interactable() ? "+" : "-";
    }
    return s;
  }

  HeadlessRunner run;
  // Obtained from run, which therefore has to be declared first.
  World& world = run.world();
};

TEST_F(TabControlTest, WithoutEntriesStartDoesNothing) {
  SceneObject& bar = world.CreateObject("tabs");
  bar.AddComponent<TabControl>();
  run.Step();
  EXPECT_TRUE(bar.GetComponent<TabControl>()->Entries().empty());
}

TEST_F(TabControlTest, FirstTabIsSelectedAtStartAndTabsSwitchPanels) {
  const std::vector<TabControlEntry> entries{MakeEntry(0), MakeEntry(1), MakeEntry(2)};
  world.CreateObject("tabs").AddComponent<TabControl>(entries);
  EXPECT_EQ(State(entries), "1:+ 1:+ 1:+");
  run.Step();
  EXPECT_EQ(State(entries), "1:- 0:+ 0:+");

  run.TapObject(entries[2].Tab()->object());
  EXPECT_EQ(State(entries), "0:+ 0:+ 1:-");
  entries[0].Tab()->Click();
  EXPECT_EQ(State(entries), "1:- 0:+ 0:+");
  // The current tab cannot be pressed again.
  run.TapObject(entries[0].Tab()->object());
  EXPECT_EQ(State(entries), "1:- 0:+ 0:+");
}

TEST_F(TabControlTest, EntryAddedAfterStartDoesNotReact) {
  const std::vector<TabControlEntry> entries{MakeEntry(0), MakeEntry(1)};
  auto& control = world.CreateObject("tabs").AddComponent<TabControl>(entries);
  run.Step();
  const TabControlEntry late = MakeEntry(2);
  control.AddEntry(late);
  // Tab 0 is the selected one, yet the late panel stays shown: adding an entry hides nothing.
  EXPECT_EQ(State({late}), "1:+");

  late.Tab()->Click();
  EXPECT_EQ(State(entries), "1:- 0:+");
  EXPECT_EQ(State({late}), "1:+");
  // It takes part once another tab is chosen: it is not the selected one.
  entries[1].Tab()->Click();
  EXPECT_EQ(State(control.Entries()), "0:+ 1:- 0:+");
}

TEST_F(TabControlTest, TabsOutlivingTheControlDoNothing) {
  const std::vector<TabControlEntry> entries{MakeEntry(0), MakeEntry(1)};
  SceneObject& bar = world.CreateObject("tabs");
  bar.AddComponent<TabControl>(entries);
  run.Step();
  world.Destroy(bar);
  // This frame completes the destruction. The tabs and panels are not children of the bar, so they
  // remain.
  run.Step();
  entries[1].Tab()->Click();
  EXPECT_EQ(State(entries), "1:- 0:+");
}

}  // namespace
}  // namespace mj

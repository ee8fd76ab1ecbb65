// A long text shown a window of lines at a time: broken to the width, moved by the wheel, a
// drag and its buttons, never past either end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "scenes/ScrollText.h"

namespace mj {
namespace {

TEST(ScrollTextTest, LinesBreakAtTheWidthCountingNarrowCharactersAsHalves) {
  struct Case {
    std::string text;
    int columns;
    std::vector<std::string> lines;
  } cases[] = {
      {"一二三四五", 2, {"一二", "三四", "五"}},
      {"ab一cd", 2, {"ab一", "cd"}},
      {"一\n\n二", 4, {"一", "", "二"}},
      {"", 3, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScrollText::Wrap(c.text, c.columns), c.lines) << c.text;
  }
}

TEST(ScrollTextTest, TheWheelADragAndScrollByMoveTheWindowWithinTheText) {
  HeadlessRunner run;
  SceneObject& o = run.world().CreateObject("Rules");
  auto& label = o.AddComponent<TextLabel>();
  // One line a row: 10 lines, 3 shown.
  auto& scroll = o.AddComponent<ScrollText>(&label, 1, 3, 32.0f);
  scroll.SetText("一\n二\n三\n四\n五\n六\n七\n八\n九\n十");
  run.Step();
  EXPECT_EQ(label.text(), "一\n二\n三");

  scroll.ScrollBy(-5);  // already at the top
  EXPECT_EQ(scroll.firstLine(), 0);
  run.backend().TurnWheel(-1.0f);  // towards the player: down, three lines
  run.Step();
  EXPECT_EQ(label.text(), "四\n五\n六");
  scroll.ScrollBy(100);
  EXPECT_EQ(scroll.firstLine(), 7);  // the last window ends at the last line
  EXPECT_EQ(label.text(), "八\n九\n十");

  // A finger dragged 64 design pixels down shows two lines further up.
  run.backend().TouchBegin(0, {480.0f, 300.0f});
  run.Step();
  run.backend().TouchMove(0, {480.0f, 236.0f});
  run.Step();
  run.backend().TouchEnd(0);
  run.Step();
  EXPECT_EQ(scroll.firstLine(), 5);
  // A new text starts at its top.
  scroll.SetText("甲\n乙");
  EXPECT_EQ(label.text(), "甲\n乙");
  EXPECT_EQ(scroll.firstLine(), 0);
}

}  // namespace
}  // namespace mj

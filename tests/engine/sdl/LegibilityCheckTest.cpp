// The legibility check on small drawn screens, one fault of each kind, and a clean one.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/sdl/LegibilityCheck.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/testing/SdlTestDisplay.h"

namespace mj {
namespace {

class LegibilityCheckTest : public SdlTestDisplay<> {
 protected:
  void SetUp() override {
    SdlTestDisplay<>::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so without this return the
    // backend would be created with no display to open on.
    if (HasFatalFailure()) return;
    SdlBackendOptions o;
    o.audio = false;
    auto backend = SdlBackend::Create(o);
    ASSERT_TRUE(backend.ok()) << backend.error();
    backend_ = std::move(backend).value();
    ASSERT_TRUE(backend_->hasFont());
    // The backend fills drawn_ through this raw pointer while it draws, so TearDown takes the
    // pointer back before the backend goes.
    backend_->SetDrawTrace(&drawn_);
    world_ = std::make_unique<World>(*backend_);
    SceneObject& cam = world_->CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.SetLocalPosition({0.0f, 0.0f, -40.0f});
    cam.AddComponent<Camera>();
    root_ = &world_->CreateObject("Scene");
  }
  // The world was built on a reference to the backend and so goes first. The backend is null when
  // SetUp stopped early, hence the test before the trace is detached.
  void TearDown() override {
    world_.reset();
    if (backend_) backend_->SetDrawTrace(nullptr);
    backend_.reset();
  }

  // A panel of size (world units) at x, y, and its opacity.
  SceneObject& Panel(const char* name, float x, float y, Vector2 size, float alpha) {
    SceneObject& p = root_->CreateChild(name);
    p.SetLocalPosition({x, y, 0.0f});
    p.AddComponent<Image>("", size).SetColor({0.1f, 0.1f, 0.1f, alpha});
    // Order 10 lies between the two orders the tests give to texts: 11, the default of Text, draws
    // over a panel, and 1 draws under it.
    p.GetComponent<Image>()->SetSortingOrder(10);
    return p;
  }
  TextLabel& Text(SceneObject& parent, const char* name, const char* text, float x, float y,
                  int size, int order = 11) {
    SceneObject& o = parent.CreateChild(name);
    o.SetLocalPosition({x, y, -0.1f});
    auto& label = o.AddComponent<TextLabel>(text);
    label.SetFontSize(size);
    label.SetSortingOrder(order);
    return label;
  }
  // Steps the world so that drawn_ has something to judge, then turns each fault into "object
  // path, space, rule". Sorting makes the result independent of the order in which the check finds
  // faults, so expected lists must be written in alphabetical order.
  std::vector<std::string> Faults() {
    for (int i = 0; i < 2; ++i) world_->Step(1.0f / 60.0f);
    std::vector<std::string> out;
    for (const LegibilityFault& f :
         LegibilityCheck::Run(*world_, drawn_, 960, 640, backend_->pixelsPerDesignPixel())) {
      out.push_back(f.object + " " + f.rule);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  std::unique_ptr<SdlBackend> backend_;
  std::unique_ptr<World> world_;
  SceneObject* root_ = nullptr;
  std::vector<DrawnItem> drawn_;
};

TEST_F(LegibilityCheckTest, AReadableScreenPasses) {
  SceneObject& panel = Panel("Dialog", 0.0f, 0.0f, {6.0f, 3.0f}, 1.0f);
  Text(panel, "Title", "規則", 0.0f, 0.8f, 30);
  Text(panel, "Body", "兩人對局", 0.0f, -0.4f, 22);
  SceneObject& ok = panel.CreateChild("Ok");
  ok.SetLocalPosition({2.0f, -1.0f, -0.1f});
  ok.AddComponent<BoxCollider2D>(Vector2{1.0f, 0.5f});
  ok.AddComponent<Button>();
  EXPECT_EQ(Faults(), std::vector<std::string>{});
}

TEST_F(LegibilityCheckTest, EachRuleNamesItsObject) {
  // Digits of a few pixels.
  Text(*root_, "Clock", "3", -6.0f, 3.5f, 4);
  // A long line in a small panel.
  SceneObject& small = Panel("Small", -4.0f, 0.0f, {1.0f, 1.0f}, 1.0f);
  // Ten characters at size 26 start from a panel only one unit wide, from x -4.5 to -3.5.
  Text(small, "Spill", "這一行字比面板寬得多", 0.0f, 0.0f, 26);
  // Two texts on each other.
  Text(*root_, "First", "第一", 4.0f, 2.5f, 30);
  // The centres are 0.2 apart at the same sorting order. One fault is expected for the pair, and
  // it names the text created later.
  Text(*root_, "Second", "第二", 4.2f, 2.5f, 30);
  // A text under a see-through panel of another part of the screen.
  Text(*root_, "Under", "下面", 4.0f, -2.0f, 30, 1);
  // Opacity 0.6 at order 10 covers the text at order 1 without hiding it. The fault is expected on
  // the text, not on the panel.
  Panel("Glass", 4.0f, -2.0f, {3.0f, 1.5f}, 0.6f);
  // A control past the right edge.
  SceneObject& far = root_->CreateChild("Far");
  far.SetLocalPosition({7.4f, -4.0f, 0.0f});
  far.AddComponent<BoxCollider2D>(Vector2{1.0f, 0.6f});
  far.AddComponent<Button>();
  // The whole list is compared, so a second fault on one of these objects, or one on Small or
  // Glass, fails the test as well.
  EXPECT_EQ(Faults(), (std::vector<std::string>{
                          "Scene/Clock glyph-size", "Scene/Far off-window", "Scene/Second overlap",
                          "Scene/Small/Spill leaves-panel", "Scene/Under shows-through"}));
}

TEST_F(LegibilityCheckTest, ATextUnderAnOpaquePanelIsHiddenNotAFault) {
  Text(*root_, "Under", "下面", 0.0f, 0.0f, 30, 1);
  Text(*root_, "Also", "也在", 0.1f, 0.0f, 30, 1);  // overlapping, but neither is seen
  // Unlike Glass above, this panel has opacity 1. It spans x -2 to 2 and y -1 to 1 over both
  // texts, so neither a shows-through nor an overlap fault is expected.
  SceneObject& cover = Panel("Cover", 0.0f, 0.0f, {4.0f, 2.0f}, 1.0f);
  Text(cover, "Shown", "上面", 0.0f, 0.5f, 30);
  EXPECT_EQ(Faults(), std::vector<std::string>{});
}

}  // namespace
}  // namespace mj

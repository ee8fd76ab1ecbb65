// Which frames draw: only those in which something drawn changed, so that a still screen costs
// no drawing, and whether a world left alone has work of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Image.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"

namespace mj {
namespace {

class Ticker : public Component {
 public:
  void On(bool on) { SetUpdating(on); }
  int ticks = 0;

 protected:
  void Update() override { ++ticks; }
};

// A small scene: a camera, a sprite under a parent, a text, an image; settled after two frames.
struct Scene {
  HeadlessRunner run;
  World& w = run.world();
  Camera* camera = nullptr;
  SceneObject* parent = nullptr;
  SpriteRenderer* sprite = nullptr;
  TextLabel* text = nullptr;
  Image* image = nullptr;

  Scene() {
    camera = &w.CreateObject("Main Camera").AddComponent<Camera>();
    parent = &w.CreateObject("parent");
    sprite = &parent->CreateChild("card").AddComponent<SpriteRenderer>("wan5");
    text = &w.CreateObject("caption").AddComponent<TextLabel>("東風");
    image = &w.CreateObject("panel").AddComponent<Image>("", Vector2{2.0f, 1.0f});
    run.Steps(2);
  }
  std::uint64_t presented() { return run.backend().framesPresented(); }
};

TEST(RedrawTest, AStillWorldDrawsNothingAndEachChangeDrawsOneFrame) {
  struct Case {
    const char* what;
    std::function<void(Scene&)> change;
    bool draws;
  };
  const std::vector<Case> cases = {
      {"nothing", [](Scene&) {}, false},
      {"a parent moves",
       [](Scene& s) {
         s.parent->SetLocalPosition({1, 0, 0});
       },
       true},
      {"a sprite turns",
       [](Scene& s) {
         s.sprite->object().SetLocalEulerAngles({0, 0, 90});
       },
       true},
      {"a sprite changes picture", [](Scene& s) { s.sprite->SetSprite("wan6"); }, true},
      {"a tint", [](Scene& s) { s.sprite->SetMaterialColor("_Color", Color::Red()); }, true},
      {"a colour", [](Scene& s) { s.image->SetColor(Color::Black()); }, true},
      {"a sort order", [](Scene& s) { s.text->SetSortingOrder(3); }, true},
      {"a text", [](Scene& s) { s.text->SetText("南風"); }, true},
      {"a font size", [](Scene& s) { s.text->SetFontSize(40); }, true},
      {"an image's size",
       [](Scene& s) {
         s.image->SetSize({3.0f, 1.0f});
       },
       true},
      {"an object hidden", [](Scene& s) { s.parent->SetActive(false); }, true},
      {"a renderer disabled", [](Scene& s) { s.text->SetEnabled(false); }, true},
      {"an object made", [](Scene& s) { s.w.CreateObject("new").AddComponent<SpriteRenderer>(); },
       true},
      {"an object destroyed", [](Scene& s) { s.w.Destroy(s.image->object()); }, true},
      {"the camera zooms", [](Scene& s) { s.camera->SetOrthographicSize(6.0f); }, true},
      {"the camera moves",
       [](Scene& s) {
         s.camera->object().SetLocalPosition({0, 1, 0});
       },
       true},
      {"the window resizes", [](Scene& s) { s.run.backend().SetScreenSize(1280, 720); }, true},
      // Setting what is already there, or changing what is not drawn, is no change.
      {"the same text again", [](Scene& s) { s.text->SetText("東風"); }, false},
      {"the same place again",
       [](Scene& s) {
         s.parent->SetLocalPosition({0, 0, 0});
       },
       false},
      {"a hidden object moves",
       [](Scene& s) {
         s.parent->SetActive(false);
         s.run.Step();
         s.parent->SetLocalPosition({2, 0, 0});
         s.sprite->SetSprite("bing1");
       },
       false},
      {"an object with nothing to draw is made", [](Scene& s) { s.w.CreateObject("empty"); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s;
    EXPECT_TRUE(s.w.idle());
    c.change(s);
    const std::uint64_t before = s.presented();
    s.run.Step();
    EXPECT_EQ(s.presented() - before, c.draws ? 1u : 0u);
    EXPECT_EQ(s.w.drewLastFrame(), c.draws);
    // Once drawn, the picture stands.
    s.run.Steps(3);
    EXPECT_EQ(s.presented() - before, c.draws ? 1u : 0u);
    EXPECT_TRUE(s.w.idle());
  }
}

TEST(RedrawTest, TheDrawListStaysWhatTheScreenShows) {
  Scene s;
  s.text->SetText("西風");
  s.run.Step();
  s.run.Steps(5);  // not drawn again
  EXPECT_TRUE(s.run.backend().ShowsText("西風"));
  EXPECT_EQ(s.w.drawList().items.size(), 3u);
  s.w.Destroy(s.text->object());
  s.run.Step();
  EXPECT_FALSE(s.run.backend().ShowsText("西風"));
  EXPECT_EQ(s.w.drawList().items.size(), 2u);
}

TEST(RedrawTest, ABackendThatLostItsPictureGetsOneFrame) {
  // A backend that reports a lost picture (an uncovered window) on the frames it is told to.
  class Forgetful : public HeadlessBackend {
   public:
    void PollInput(FrameInput& input) override {
      HeadlessBackend::PollInput(input);
      input.redraw = lost;
      lost = false;
    }
    bool lost = false;
  };
  Forgetful backend;
  World w(backend);
  w.CreateObject("Main Camera").AddComponent<Camera>();
  w.Step(0.1f);
  w.Step(0.1f);
  const std::uint64_t before = backend.framesPresented();
  backend.lost = true;
  w.Step(0.1f);
  w.Step(0.1f);
  EXPECT_EQ(backend.framesPresented() - before, 1u);
}

TEST(RedrawTest, AWorldIsBusyWhileSomethingHasWorkOfItsOwn) {
  Scene s;
  ASSERT_FALSE(s.w.busy());

  // An updating component keeps it busy, and its clock running, without drawing.
  auto& ticker = s.w.CreateObject("ticker").AddComponent<Ticker>();
  EXPECT_TRUE(s.w.busy()) << "waiting to start";
  ticker.On(true);
  const std::uint64_t before = s.presented();
  s.run.Steps(3);
  EXPECT_TRUE(s.w.busy());
  EXPECT_FALSE(s.w.idle());
  EXPECT_EQ(ticker.ticks, 3);
  EXPECT_EQ(s.presented(), before);
  ticker.object().SetActive(false);
  EXPECT_FALSE(s.w.busy()) << "an inactive updater is no work";
  ticker.object().SetActive(true);
  ticker.On(false);
  EXPECT_FALSE(s.w.busy());

  // A routine, until it ends.
  int left = 2;
  ticker.StartRoutine([&left] { return --left <= 0; });
  EXPECT_TRUE(s.w.busy());
  s.run.Steps(2);
  EXPECT_FALSE(s.w.busy());

  // A posted effect wakes a waiting loop and keeps the world busy until it ran.
  std::atomic<int> wakes{0};
  s.w.dispatcher().SetWakeup([&wakes] { ++wakes; });
  s.w.dispatcher().Post([] {});
  EXPECT_EQ(wakes.load(), 1);
  EXPECT_TRUE(s.w.busy());
  s.run.Step();
  EXPECT_FALSE(s.w.busy());
  s.w.dispatcher().SetWakeup({});

  // An object to remove at the end of the frame.
  s.w.Destroy(*s.parent);
  EXPECT_TRUE(s.w.busy());
  s.run.Step();
  EXPECT_FALSE(s.w.busy());
}

}  // namespace
}  // namespace mj

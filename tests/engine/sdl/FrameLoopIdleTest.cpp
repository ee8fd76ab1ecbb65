// The window's loop while nothing moves: it draws the still screen once and then waits, yet a
// click, an effect posted from another thread and a component's clock still get their frames.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/sdl/FrameLoop.h"
#include "engine/sdl/testing/SdlTestDisplay.h"

namespace mj {
namespace {

class FrameLoopIdleTest : public SdlTestDisplay<> {
 protected:
  void SetUp() override {
    SdlTestDisplay<>::SetUp();
    if (HasFatalFailure()) return;
    auto opened = FrameLoop::Open(options);
    ASSERT_TRUE(opened.ok()) << opened.error();
    loop = std::move(opened).value();
    World& w = loop->world();
    w.CreateObject("Main Camera").AddComponent<Camera>();
    SceneObject& b = w.CreateObject("button");
    b.AddComponent<BoxCollider2D>(Vector2{4.0f, 2.0f});
    b.AddComponent<Button>().onClick().AddListener([this] {
      ++clicks;
      label->SetText("南");
    });
    label = &b.CreateChild("caption").AddComponent<TextLabel>("東");
  }
  void TearDown() override { loop.reset(); }

  static void Click(int x, int y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
      SDL_PushEvent(&e);
    }
  }
  static void Close() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  }

  FrameLoopOptions options = [] {
    FrameLoopOptions o;
    o.idleWait = 0.02f;  // short ticks, so that many still frames pass quickly
    return o;
  }();
  std::unique_ptr<FrameLoop> loop;
  TextLabel* label = nullptr;
  int clicks = 0;
};

TEST_F(FrameLoopIdleTest, AStillScreenIsDrawnOnceAndAClickGetsItsFrames) {
  World& w = loop->world();
  std::uint64_t drawnWhileStill = 0;
  std::uint64_t clickedAt = 0;
  std::uint64_t drawnAfterClick = 0;
  loop->Run([&](std::uint64_t frames) {
    if (frames == 30) {
      drawnWhileStill = w.framesDrawn();
      Click(480, 320);  // down and up before the next frame: both still reach the button
    }
    if (clicks == 1 && clickedAt == 0) clickedAt = frames;
    if (clickedAt > 0 && frames == clickedAt + 5) drawnAfterClick = w.framesDrawn();
    if (clickedAt > 0 && frames == clickedAt + 30) Close();
  });
  EXPECT_EQ(drawnWhileStill, 1u) << "29 frames in which nothing changed drew nothing";
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(label->text(), "南");
  EXPECT_GT(drawnAfterClick, drawnWhileStill) << "the new caption was drawn";
  EXPECT_EQ(w.framesDrawn(), drawnAfterClick) << "and then the screen stood still again";
}

TEST_F(FrameLoopIdleTest, AnEffectPostedFromAnotherThreadEndsTheWait) {
  // Were the wait not ended by the post, this test would hang for an hour.
  loop.reset();
  options.idleWait = 3600.0f;
  options.busyWait = 3600.0f;
  SetUp();
  World& w = loop->world();
  std::thread poster;
  loop->Run([&](std::uint64_t frames) {
    if (frames == 2) {
      poster = std::thread([&w, this] {
        w.dispatcher().Post([&w, this] {
          label->SetText("西");
          w.application().Quit();
        });
      });
    }
  });
  poster.join();
  EXPECT_EQ(label->text(), "西");
}

TEST_F(FrameLoopIdleTest, AWaitEndsWhenASleepingRoutineIsDue) {
  // A long idle wait that, were it not cut short for the routine, would hang this test for an
  // hour; and, with no frame cap, a short busy tick that, were the sleeper counted as per-frame
  // work, would take some sixty frames for the 0.3 s.
  loop.reset();
  options.maxFps = 0;
  options.idleWait = 3600.0f;
  options.busyWait = 0.005f;
  SetUp();
  World& w = loop->world();
  std::vector<double> ranAt;
  std::uint64_t frames = 0;
  label->StartRoutine([&] {
    ranAt.push_back(w.time().time());
    if (ranAt.size() < 3) return Component::Wait::Seconds(0.1f);
    w.application().Quit();
    return Component::Wait::Done();
  });
  loop->Run([&](std::uint64_t n) {
    frames = n;
    if (n == 200) w.application().Quit();
  });
  ASSERT_EQ(ranAt.size(), 3u);
  EXPECT_GE(ranAt[1] - ranAt[0], 0.1 - 1e-6) << "never before it is due";
  EXPECT_GE(ranAt[2] - ranAt[1], 0.1 - 1e-6);
  EXPECT_LT(frames, 12u) << frames
                         << " frames: a frame for the first picture and about one per wake";
}

}  // namespace
}  // namespace mj

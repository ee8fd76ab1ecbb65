// Routines that sleep for a while: when they run again, and what a waiting loop learns of them
// (SecondsToNextDue) without their keeping the world busy.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"

namespace mj {
namespace {

// Drives a headless world with hand-picked frame lengths to pin down when a sleeping routine wakes
// and what the world reports meanwhile. Plain adds nothing to Component, so the work under test
// comes from the routines that Invoke and StartRoutine put on it. One table compares
// SecondsToNextDue and busy after a setup, a second compares the frame a callback ran in, and the
// last test follows one routine through repeated sleeps and a disabled spell. In each test a frame
// of zero length runs between creating the components and starting routines, so sleeps are timed
// from a clock that has not moved.
class Plain : public Component {};

TEST(SleepingRoutine, TheNextDueTimeCountsOnlyLiveSleepers) {
  struct Case {
    const char* what;
    std::function<void(HeadlessRunner&, Plain&, Plain&)> setUp;
    // No value means that no sleeper counts, while 0.0 means that one is overdue; the two must not
    // be merged.
    std::optional<double> due;
    bool busy;
  };
  const auto nothing = [] {};
  const std::vector<Case> cases = {
      {"no routines", [](HeadlessRunner&, Plain&, Plain&) {}, std::nullopt, false},
      {"one sleeping 0.3 s", [&](HeadlessRunner&, Plain& a, Plain&) { a.Invoke(nothing, 0.3f); },
       0.3, false},
      {"0.3 s, a frame of 0.1 s later",
       [&](HeadlessRunner& run, Plain& a, Plain&) {
         // After 0.1 s of the 0.3 s has passed, 0.2 s remains: the answer is relative to the
         // current clock, not to the start of the sleep.
         a.Invoke(nothing, 0.3f);
         run.Step(0.1f);
       },
       0.2, false},
      {"two components, the earlier counts",
       [&](HeadlessRunner&, Plain& a, Plain& b) {
         a.Invoke(nothing, 0.5f);
         b.Invoke(nothing, 0.2f);
       },
       0.2, false},
      {"two on one component",
       [&](HeadlessRunner&, Plain& a, Plain&) {
         // The shorter sleep is started second, so reporting the first routine found would give
         // 0.2 and fail.
         a.Invoke(nothing, 0.2f);
         a.Invoke(nothing, 0.1f);
       },
       0.1, false},
      {"a sleeper beside one that steps every frame",
       [&](HeadlessRunner&, Plain& a, Plain& b) {
         // Returning false asks for another step in the next frame, which makes the world busy but
         // gives no due time; the 0.4 comes from b alone.
         a.StartRoutine([] { return false; });
         b.Invoke(nothing, 0.4f);
       },
       0.4, true},
      {"overdue while its component is disabled, then enabled",
       [&](HeadlessRunner& run, Plain& a, Plain&) {
         // Due at 0.1 s with the clock at 0.5 s, the remainder is reported as 0, not as -0.4.
         a.Invoke(nothing, 0.1f);
         a.SetEnabled(false);
         run.Step(0.5f);
         a.SetEnabled(true);
       },
       0.0, false},
      {"its component disabled",
       [&](HeadlessRunner&, Plain& a, Plain&) {
         a.Invoke(nothing, 0.3f);
         a.SetEnabled(false);
       },
       std::nullopt, false},
      {"its object inactive",
       [&](HeadlessRunner&, Plain& a, Plain&) {
         a.Invoke(nothing, 0.3f);
         a.object().SetActive(false);
       },
       std::nullopt, false},
      {"its object destroyed",
       [&](HeadlessRunner& run, Plain& a, Plain&) {
         a.Invoke(nothing, 0.3f);
         run.world().Destroy(a.object());
       },
       std::nullopt, true},  // the object waits to be removed at the end of the frame
      {"stopped",
       [&](HeadlessRunner&, Plain& a, Plain&) { a.StopRoutine(a.Invoke(nothing, 0.3f)); },
       std::nullopt, false},
  };
  for (const Case& c : cases) {
    HeadlessRunner run;
    auto& a = run.world().CreateObject("a").AddComponent<Plain>();
    auto& b = run.world().CreateObject("b").AddComponent<Plain>();
    run.Step(0.0f);
    c.setUp(run, a, b);
    const std::optional<double> due = run.world().SecondsToNextDue();
    // Stops here on a mismatch, since the comparison below dereferences c.due whenever due holds a
    // value.
    ASSERT_EQ(due.has_value(), c.due.has_value()) << c.what;
    if (due) {
      EXPECT_NEAR(*due, *c.due, 1e-6) << c.what;
    }
    EXPECT_EQ(run.world().busy(), c.busy) << c.what;
  }
}

TEST(SleepingRoutine, RunsInTheFirstFrameThatReachesItsDueTime) {
  struct Case {
    float sleep;
    std::vector<float> frames;
    int runsInFrame;  // 1-based; 0: not within the frames
  };
  const float sixtieth = HeadlessRunner::kFrameTime;
  const std::vector<Case> cases = {
      {0.3f, {0.1f, 0.1f, 0.1f, 0.1f}, 3},  // float frame times summing a hair short of 0.3
      {0.3f, std::vector<float>(30, sixtieth), 18},
      {0.3f, {0.25f, 0.25f}, 2},
      {0.3f, {0.29f}, 0},
      {0.0f, {0.0f}, 1},
      {-1.0f, {0.1f}, 1},
      {1.0f, {0.0f, 0.0f, 0.0f}, 0},
  };
  for (const Case& c : cases) {
    HeadlessRunner run;
    auto& a = run.world().CreateObject("a").AddComponent<Plain>();
    run.Step(0.0f);
    int ranIn = 0;
    int frame = 0;
    a.Invoke([&] { ranIn = frame; }, c.sleep);
    EXPECT_EQ(ranIn, 0) << "not at once";
    for (const float dt : c.frames) {
      // Counted before the step, so a callback that runs inside it records a 1-based frame number.
      ++frame;
      run.Step(dt);
    }
    EXPECT_EQ(ranIn, c.runsInFrame) << c.sleep << " s over " << c.frames.size() << " frames";
    EXPECT_EQ(run.world().SecondsToNextDue().has_value(), ranIn == 0);
  }
}

TEST(SleepingRoutine, SleepsAgainFromTheFrameItRanInAndIsHeldBackWhileDisabled) {
  HeadlessRunner run;
  auto& a = run.world().CreateObject("a").AddComponent<Plain>();
  run.Step(0.0f);
  std::vector<double> ranAt;
  a.StartRoutine([&] {
    ranAt.push_back(run.world().time().time());
    // The size is read after the push: runs one to three sleep again, the fourth ends the routine.
    return ranAt.size() < 4 ? Component::Wait::Seconds(0.5f) : Component::Wait::Done();
  });
  for (int i = 0; i < 10; ++i) {
    run.Step(0.2f);
    EXPECT_FALSE(run.world().busy()) << "a sleeper is no per-frame work";
  }
  ASSERT_EQ(ranAt.size(), 4u);
  // The first run comes from StartRoutine at 0 s. Due at 0.5, the routine runs in the frame at
  // 0.6; the next sleep counts from there, so it is due at 1.1 and runs at 1.2, then 1.7 and 1.8.
  EXPECT_NEAR(ranAt[1], 0.6, 1e-6);
  EXPECT_NEAR(ranAt[2], 1.2, 1e-6);
  EXPECT_NEAR(ranAt[3], 1.8, 1e-6);
  EXPECT_FALSE(run.world().SecondsToNextDue());

  // Due while disabled: it runs in the first frame after the component is enabled again.
  int fired = 0;
  a.Invoke([&] { ++fired; }, 0.1f);
  a.SetEnabled(false);
  run.Steps(3, 0.2f);
  EXPECT_EQ(fired, 0);
  a.SetEnabled(true);
  // A frame of zero length is enough, because the due time passed during the three disabled
  // frames.
  run.Step(0.0f);
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace mj

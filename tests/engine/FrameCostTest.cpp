#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"

// Counts heap allocations while a test asks for it: a steady frame must not allocate.
// The hooks are never inlined: inlined into a caller, the optimiser pairs our malloc with the
// caller's delete (a false mismatch warning) and may drop the pair, and with it the count.
namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
  if (gCounting.load(std::memory_order_relaxed)) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace mj {
namespace {

class Mover : public Component {
 protected:
  void Start() override { SetUpdating(true); }
  void Update() override {
    Vector3 p = object().localPosition();
    p.x += time().deltaTime();
    object().SetLocalPosition(p);
  }
};

TEST(EngineFrameCost, SteadyFramesOfATableDoNotAllocate) {
  HeadlessRunner run;
  World& w = run.world();
  w.CreateObject("Main Camera").AddComponent<Camera>();
  SceneObject& table = w.CreateObject("gCardCollect");
  for (int i = 0; i < 110; ++i) {
    SceneObject& card = table.CreateChild(std::to_string(i));
    card.SetLocalPosition({0.65f * static_cast<float>(i % 10), static_cast<float>(i / 10), 0});
    card.AddComponent<BoxCollider2D>(Vector2{0.65f, 0.9f});
    for (const char* part : {"back", "face", "color", "edge"}) {
      card.CreateChild(part).AddComponent<SpriteRenderer>(part);
    }
    if (i % 11 == 0) {
      card.AddComponent<Mover>();
    }
  }
  w.CreateObject("clock").AddComponent<TextLabel>("5");
  int ticks = 0;
  table.AddComponent<Mover>().StartRoutine([&] {
    ++ticks;
    return false;
  });
  run.Steps(3);  // warm up: lists and buffers reach their size
  run.backend().TouchBegin(0, {100, 100});
  run.Step();
  run.backend().TouchEnd(0);
  run.Step();

  gAllocations = 0;
  gCounting = true;
  for (int i = 0; i < 50; ++i) {
    run.Step();
  }
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
  EXPECT_EQ(run.backend().lastDrawList().items.size(), 441u);
  EXPECT_GT(ticks, 50);

  // The count is real at this optimisation level: a frame that does allocate is seen.
  gCounting = true;
  w.CreateObject("late").AddComponent<SpriteRenderer>("face");
  run.Step();
  gCounting = false;
  EXPECT_GT(gAllocations.load(), 0);
}

}  // namespace
}  // namespace mj

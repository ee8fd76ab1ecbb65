// The table's 110 cards drawn by the SDL backend on a private Xvfb display, per frame. The
// goal is under 2 ms a frame. Without Xvfb the benchmarks are skipped with a message.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "components/WindowSize.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/sdl/FrameLoop.h"
#include "engine/sdl/testing/XvfbServer.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardTemplateBuilder.h"

namespace {

using mj::CARD_POSTURE;

// One display and window for all runs of the process; they go when it ends.
struct Table {
  std::unique_ptr<mj::XvfbServer> xvfb;
  std::unique_ptr<mj::FrameLoop> loop;
  std::string error;
  int cards = 0;
};

void Card(mj::SceneObject& root, CARD_POSTURE posture, std::uint8_t code, float x, float y, float z,
          int& count) {
  mj::SceneObject& o = root.CreateChild("card");
  o.SetLocalPosition({x, y, z});
  auto& c = o.AddComponent<mj::CardObj>();
  c.SetCardValue(code);
  c.SetCard(posture, code);
  ++count;
}

// The table's card objects where the table puts them, every one showing a card: the hands,
// the drawn cards, four kongs a side, full discard pools and the treasure row.
void BuildTable(mj::World& world, int& count) {
  mj::CardTemplateBuilder::RegisterAll(world.resources());
  mj::SceneObject& cam = world.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.SetLocalPosition({0.0f, 0.0f, -20.0f});
  cam.AddComponent<mj::Camera>().SetBackgroundColor({0.0f, 0.5f, 0.45f, 1.0f});
  cam.AddComponent<mj::WindowSize>();
  mj::SceneObject& root = world.CreateObject("gCardCollect");
  const auto face = [](int i) { return static_cast<std::uint8_t>(1 + (i * 7) % 9 + 10 * (i % 3)); };
  for (int i = 0; i < 13; ++i) {
    Card(root, CARD_POSTURE::STAND, 0, 4.4f - 0.65f * i, 3.4f, 6.0f, count);
    Card(root, CARD_POSTURE::STAND, face(i), -4.4f + 0.65f * i, -3.5f, -10.0f, count);
  }
  Card(root, CARD_POSTURE::STAND, 0, -4.3f, 3.4f, 6.0f, count);
  Card(root, CARD_POSTURE::STAND, 31, 4.3f, -3.5f, -10.0f, count);
  for (int k = 0; k < 4; ++k) {
    const float mx = -4.4f + 1.95f * k;
    const float ex = 4.4f - 1.95f * k;
    const auto code = static_cast<std::uint8_t>(32 + k);
    Card(root, CARD_POSTURE::HORIZONTAL, code, mx + 0.23f, -2.7f, -8.0f, count);
    Card(root, CARD_POSTURE::HORIZONTAL, code, ex - 0.23f, 2.75f, 8.0f, count);
    for (int e = 0; e < 3; ++e) {
      Card(root, CARD_POSTURE::INVERTED, code, mx + 0.65f * e, -3.5f, -10.0f, count);
      Card(root, CARD_POSTURE::INVERTED, code, ex - 0.65f * e, 3.4f, 10.0f, count);
    }
  }
  for (int i = 0; i < 20; ++i) {
    const bool first = i <= 9;
    Card(root, CARD_POSTURE::INVERTED, face(i + 3), 4.4f - 0.65f * (first ? i : i - 10),
         first ? 1.1f : 1.9f, first ? 3.0f : 5.0f, count);
    const bool mine = i <= 8;
    Card(root, CARD_POSTURE::INVERTED, face(i + 5), -4.4f + 0.65f * (mine ? i : i - 9),
         mine ? -1.2f : -2.0f, mine ? -2.0f : -4.0f, count);
  }
  for (int i = 0; i < 10; ++i) {
    const bool upper = i <= 4;
    Card(root, CARD_POSTURE::INVERTED, i == 0 ? 17 : 0, 1.8f + 0.65f * (upper ? i : i - 5),
         upper ? 0.1477903f : -0.05f, upper ? 0.0f : 2.0f, count);
  }
}

Table& SharedTable() {
  static Table t = [] {
    Table table;
    auto xvfb = mj::XvfbServer::Start(960, 640);
    if (!xvfb) {
      table.error = xvfb.error().message();
      return table;
    }
    table.xvfb = std::move(xvfb).value();
    setenv("DISPLAY", table.xvfb->display().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    mj::FrameLoopOptions options;
    options.backend.audio = false;
    auto loop = mj::FrameLoop::Open(options);
    if (!loop) {
      table.error = loop.error().message();
    } else {
      table.loop = std::move(loop).value();
      BuildTable(table.loop->world(), table.cards);
      table.loop->world().Step(1.0f / 60.0f);
    }
    return table;
  }();
  return t;
}

bool Ready(benchmark::State& state, Table& t) {
  if (t.loop == nullptr) {
    state.SkipWithError(("no Xvfb display for the SDL benchmark: " + t.error).c_str());
    return false;
  }
  state.SetLabel(t.loop->backend().rendererName());
  return true;
}

// The backend's share of a frame: clear, draw the 110 cards' sprites, present.
void BM_Draw110Cards(benchmark::State& state) {
  Table& t = SharedTable();
  if (!Ready(state, t)) {
    return;
  }
  mj::World& world = t.loop->world();
  for (auto _ : state) {
    t.loop->backend().Present(world.drawList());
  }
  state.counters["cards"] = t.cards;
  state.counters["sprites"] = static_cast<double>(world.drawList().items.size());
}
BENCHMARK(BM_Draw110Cards)->Unit(benchmark::kMicrosecond);

// The floor under the draw: clearing and presenting an empty frame.
void BM_PresentEmpty(benchmark::State& state) {
  Table& t = SharedTable();
  if (!Ready(state, t)) {
    return;
  }
  mj::DrawList empty = t.loop->world().drawList();
  empty.items.clear();
  for (auto _ : state) {
    t.loop->backend().Present(empty);
  }
}
BENCHMARK(BM_PresentEmpty)->Unit(benchmark::kMicrosecond);

// A whole frame of the world over the backend: input, updates, draw list, drawing, present.
void BM_Frame110Cards(benchmark::State& state) {
  Table& t = SharedTable();
  if (!Ready(state, t)) {
    return;
  }
  for (auto _ : state) {
    t.loop->world().Step(1.0f / 60.0f);
  }
}
BENCHMARK(BM_Frame110Cards)->Unit(benchmark::kMicrosecond);

}  // namespace

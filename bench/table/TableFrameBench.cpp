// One frame of a dealt table: the 110 card objects of the table layout, each with its picture,
// under one collector, with the turn clock counting. Reported as microseconds per frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "table/overlays/CardAnimate.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardTemplateBuilder.h"
#include "table/overlays/ICardClickSound.h"
#include "table/overlays/Reciprocal.h"

namespace mj {
namespace {

struct Group {
  int count;
  CARD_POSTURE posture;
  float y;
  float z;
  bool shown;
};

class Table {
 public:
  Table() {
    run.backend().SetKeepDrawList(false);
    World& world = run.world();
    CardTemplateBuilder::RegisterAll(world.resources());
    SceneObject& eye = world.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.SetLocalPosition({0.0f, 0.0f, -20.0f});
    eye.AddComponent<Camera>();

    collect = &world.CreateObject("gCardCollect");
    // The groups of the table layout, 110 cards in all; hands and rows mostly shown, as mid-hand.
    const Group groups[] = {
        {13, CARD_POSTURE::INVERTED, 3.4f, 6.0f, true},
        {1, CARD_POSTURE::STAND, 3.4f, 6.0f, true},
        {16, CARD_POSTURE::INVERTED, 3.4f, 6.0f, false},
        {20, CARD_POSTURE::INVERTED, 1.1f, 3.0f, true},
        {10, CARD_POSTURE::INVERTED, 0.15f, 0.0f, true},
        {20, CARD_POSTURE::INVERTED, -1.2f, -2.0f, true},
        {13, CARD_POSTURE::STAND, -3.5f, -10.0f, true},
        {16, CARD_POSTURE::HORIZONTAL, -3.5f, -10.0f, false},
        {1, CARD_POSTURE::STAND, -3.5f, -10.0f, true},
    };
    std::uint8_t code = 1;
    for (const Group& g : groups) {
      for (int i = 0; i < g.count; ++i) {
        SceneObject& o = world.CreateObject("card", collect);
        o.SetLocalPosition({-4.4f + 0.65f * static_cast<float>(i % 10), g.y, g.z});
        auto& card = o.AddComponent<CardObj>();
        card.SetCardValue(code);
        card.SetCard(g.posture, card.GetCard());
        card.SetColor(CardObj::kDefaultColor);
        o.SetActive(g.shown);
        cards.push_back(&card);
        code = static_cast<std::uint8_t>(code % 37 + 1);
        if (code % 10 == 0) {
          ++code;
        }
      }
    }
    treasure.assign(cards.begin() + 50, cards.begin() + 60);

    SceneObject& box = world.CreateObject("TimeBox");
    SceneObject& back = box.CreateChild("TimeBack");
    SceneObject& text = box.CreateChild("TimeText");
    text.AddComponent<TextLabel>("");
    clock = &box.AddComponent<Reciprocal>(&text, &back);
    clock->GO(1000000);
    run.Step();  // the pictures made above are woken and the replaced ones removed
  }

  HeadlessRunner run;
  SceneObject* collect = nullptr;
  std::vector<CardObj*> cards;
  std::vector<CardObj*> treasure;
  Reciprocal* clock = nullptr;
};

struct Silent : ICardClickSound {
  void SoundCardClick() override {}
};

// The Time column is the frame time in microseconds; "drawn" counts the items of the last frame.
void ReportPerFrame(benchmark::State& state, Table& table) {
  state.counters["drawn"] = static_cast<double>(table.run.world().drawList().items.size());
}

// A frame of the table at rest: the clock counts, nothing else changes.
void BM_TableFrame(benchmark::State& state) {
  Table table;
  for (auto _ : state) {
    table.run.Step(HeadlessRunner::kFrameTime);
  }
  ReportPerFrame(state, table);
}
BENCHMARK(BM_TableFrame)->Unit(benchmark::kMicrosecond);

// A frame while the treasure row slides: ten cards move, so transforms are recomputed.
void BM_TableFrameRowMoving(benchmark::State& state) {
  Table table;
  float dx = -0.08f;
  int n = 0;
  for (auto _ : state) {
    for (CardObj* card : table.treasure) {
      Vector3 p = card->object().localPosition();
      p.x += dx;
      card->object().SetLocalPosition(p);
    }
    if (++n % 64 == 0) {
      dx = -dx;
    }
    table.run.Step(HeadlessRunner::kFrameTime);
  }
  ReportPerFrame(state, table);
}
BENCHMARK(BM_TableFrameRowMoving)->Unit(benchmark::kMicrosecond);

// Frames of whole deals, averaged: includes the steps that redraw all 26 hand cards.
void BM_TableFrameDealing(benchmark::State& state) {
  Table table;
  std::span<CardObj* const> all(table.cards);
  const auto theirs = all.subspan(0, 13);
  const auto mine = all.subspan(83, 13);
  auto ani = std::make_unique<CardAnimate>();
  ani->StartDeal();
  Silent silent;
  for (auto _ : state) {
    if (ani->DealUpdate(mine, theirs, table.treasure, HeadlessRunner::kFrameTime, silent)) {
      for (CardObj* card : table.treasure) {
        Vector3 p = card->object().localPosition();
        p.x += 6.0f;
        card->object().SetLocalPosition(p);
      }
      ani = std::make_unique<CardAnimate>();
      ani->StartDeal();
    }
    table.run.Step(HeadlessRunner::kFrameTime);
  }
  ReportPerFrame(state, table);
}
BENCHMARK(BM_TableFrameDealing)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mj

// The table controller's whole frame during a hand: the built table scene on the headless
// backend, the server's records fed into the controller's queue as its event handler would,
// and the player's choices made by taps. Each frame is timed on its own: the state step, the
// queue step, the overlays' updates and the redraw of the scene. Reported as the median and the
// worst microseconds per frame over every frame of the hands played.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameDataManager.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "net/NetService.h"
#include "protocol/ChangeMJ13Data.h"
#include "protocol/CheckMJ13Data.h"
#include "protocol/EndMJ13Data.h"
#include "protocol/LizhMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "protocol/RecordCodec.h"
#include "protocol/StartMJ13Data.h"
#include "protocol/TipsMJ13Data.h"
#include "table/Game.h"
#include "table/GameContent.h"
#include "table/TableAudio.h"
#include "table/TableLayout.h"
#include "table/TableLayoutContent.h"
#include "table/overlays/AccEndDialog.h"
#include "table/overlays/CardTemplateBuilder.h"
#include "table/overlays/ComDialog.h"

namespace mj {
namespace {

template <class R>
ParameterTable Event(ServerMJ13Code code, const R& record) {
  return {{0, static_cast<std::uint8_t>(code)}, {1, NestedTable(RecordCodec::Encode(record))}};
}

CheckMJ13Data Drawn(std::uint8_t card) {
  CheckMJ13Data c;
  c.PickCard = card;
  return c;
}

TipsMJ13Data Tips(std::uint8_t kind, std::uint8_t card, std::uint8_t pos) {
  TipsMJ13Data t;
  t.pid = 1;
  t.kind = kind;
  t.card = card;
  t.pos = pos;
  return t;
}

// One step of the hand: records the server sends, or a tap the player makes once the table is
// in a state.
struct Step {
  std::vector<ParameterTable> records;
  std::int32_t when = 0;
  std::function<const SceneObject*(Game&)> tap;
};

std::vector<Step> Hand() {
  StartMJ13Data deal;
  deal.HandCards[0] = {37, 2, 33, 9, 13, 22, 14, 16, 35, 17, 22, 27, 31};
  deal.RightCard = 26;
  ChangeMJ13Data exchanged;
  exchanged.pos_card = {5, 5, 13, 14, 16, 17, 22, 22, 5, 31, 33, 35, 37};
  CheckMJ13Data pong;
  pong.OutCard = 22;
  pong.PongValue = 22;
  CheckMJ13Data chow;
  chow.OutCard = 15;
  chow.EatCount = 3;
  chow.EatValue = {13, 14, 14, 16, 16, 17};
  CheckMJ13Data kong = Drawn(5);
  kong.GangCount = 1;
  kong.GangValue = {5, 0, 0, 0};
  CheckMJ13Data ready = Drawn(18);
  ready.TingSelectCnt = 2;
  ready.TingSelectPos[11] = 1;
  ready.TingSelectPos[12] = 1;
  LizhMJ13Data box;
  box.RightCard = 14;
  box.TingList[0] = 36;
  CheckMJ13Data win = Drawn(36);
  win.canHu = true;
  EndMJ13Data end;
  end.HuPick = true;
  end.HuCount = 2;
  end.HUStringID = {1, 2};
  end.HUTi = {1, 2};
  end.Data[1].HandCards = {1, 1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 19, 19};
  end.LRight = {22, 10, 0, 0, 0};

  const auto area = [](int p) {
    return [p](Game& g) { return g.m_Layout->object().FindChild(std::to_string(p)); };
  };
  const auto action = [](std::size_t i) {
    return
        [i](Game& g) -> const SceneObject* { return &g.cmdDialog->actionButtons()[i]->object(); };
  };
  using G = Game;
  return {
      {{Event(ServerMJ13Code::START, deal)}, G::GAME_CHANGE, area(0)},
      {{}, G::GAME_CHANGE, area(8)},
      {{},
       G::GAME_CHANGE,
       [](Game& g) { return g.cmdDialog->object().FindDescendant("CloseBtn"); }},
      {{Event(ServerMJ13Code::CHANGE, exchanged), Event(ServerMJ13Code::CHECK, Drawn(36))},
       G::GAME_PICKSELECT,
       area(12)},
      {{}, G::GAME_PICKSELECT, area(12)},
      {{Event(ServerMJ13Code::TIPS, Tips(TipsMJ13Data::DRAW, 19, 0)),
        Event(ServerMJ13Code::TIPS, Tips(TipsMJ13Data::DISCARD, 22, 4)),
        Event(ServerMJ13Code::CHECK, pong)},
       G::MENU_SELECT,
       action(1)},
      {{}, G::GAME_PONG_OUT_SELECT, area(9)},
      {{Event(ServerMJ13Code::TIPS, Tips(TipsMJ13Data::DRAW, 28, 0)),
        Event(ServerMJ13Code::TIPS, Tips(TipsMJ13Data::DISCARD, 15, 13)),
        Event(ServerMJ13Code::CHECK, chow)},
       G::MENU_SELECT,
       action(0)},
      {{},
       G::MENU_SELECT,
       [](Game& g) -> const SceneObject* { return &g.cmdDialog->eatButtons()[1]->object(); }},
      {{}, G::GAME_OUT_SELECT, area(10)},
      {{Event(ServerMJ13Code::CHECK, kong)}, G::MENU_SELECT, action(2)},
      {{Event(ServerMJ13Code::CHECK, ready)}, G::MENU_SELECT, action(3)},
      {{}, G::GAME_TING_SELECT, area(12)},
      {{Event(ServerMJ13Code::LIZH, box),
        Event(ServerMJ13Code::TIPS, Tips(TipsMJ13Data::DRAW, 11, 0)),
        Event(ServerMJ13Code::TIPS, Tips(TipsMJ13Data::DISCARD, 11, 13)),
        Event(ServerMJ13Code::CHECK, win)},
       G::MENU_SELECT,
       action(4)},
      {{Event(ServerMJ13Code::END, end)},
       G::GAME_END,
       [](Game& g) -> const SceneObject* {
         if (g.m_AccEndDialog->stage() != AccEndDialog::END) return nullptr;
         return g.m_AccEndDialog->object().FindDescendant("ExitBtn");
       }},
  };
}

// The table scene on a connection service without a link: what it sends goes nowhere.
class Table {
 public:
  Table() {
    GameDataManager::ResetToStartValues();
    GameDataManager::g_bet = 100;
    TableAudio::ForgetSharedClick();
    run.backend().SetKeepDrawList(false);
    World& world = run.world();
    CardTemplateBuilder::RegisterAll(world.resources());
    SceneObject& eye = world.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.SetLocalPosition({0.0f, 0.0f, -40.0f});
    eye.AddComponent<Camera>();
    game = &GameContent::Build(world, world.CreateObject("GameScene"), service);
  }

  // Plays the hand to the tally's exit, timing every frame into frames (microseconds).
  bool PlayHand(const std::vector<Step>& hand, std::vector<double>& frames) {
    std::size_t next = 0;
    bool pushed = false;
    int waited = 0;
    constexpr int kMaxFrames = 20000;
    for (int i = 0; i < kMaxFrames && game->m_Turn.State != Game::GAME_EXIT; ++i) {
      if (next < hand.size()) {
        const Step& step = hand[next];
        if (!pushed) {
          for (const ParameterTable& record : step.records) game->doEvent(5, record);
          pushed = true;
        }
        // A tap is made once its state is reached and the previous tap is through.
        if (game->m_Turn.State == step.when && ++waited > 2) {
          if (const SceneObject* target = step.tap(*game)) {
            Vector2 at = target->position().xy();
            if (target->parent() == &game->m_Layout->object()) {
              at.x += TableLayoutContent::kTouchOffset.x;
              at.y += TableLayoutContent::kTouchOffset.y;
            }
            run.TapWorld(at);
            ++next;
            pushed = false;
            waited = 0;
          }
        }
      }
      const auto start = std::chrono::steady_clock::now();
      run.Step();
      const auto took = std::chrono::steady_clock::now() - start;
      frames.push_back(std::chrono::duration<double, std::micro>(took).count());
    }
    return next == hand.size() && game->m_Turn.State == Game::GAME_EXIT;
  }

  NetService service;
  HeadlessRunner run;
  Game* game = nullptr;
};

void BM_GameFrameDuringAHand(benchmark::State& state) {
  const std::vector<Step> hand = Hand();
  // The scene change at the end finds no scene loader here and says so once a hand.
  const Debug::Sink sink = Debug::SetSink([](std::string_view) {});
  std::vector<double> frames;
  std::int64_t hands = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto table = std::make_unique<Table>();
    table->run.Step();  // the scene starts
    state.ResumeTiming();
    if (!table->PlayHand(hand, frames)) {
      state.SkipWithError("the hand did not reach the bet table");
      Debug::SetSink(sink);
      return;
    }
    ++hands;
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  Debug::SetSink(sink);
  std::sort(frames.begin(), frames.end());
  state.counters["frames_per_hand"] =
      static_cast<double>(frames.size()) / static_cast<double>(std::max<std::int64_t>(hands, 1));
  state.counters["median_us"] = frames[frames.size() / 2];
  state.counters["p99_us"] = frames[frames.size() * 99 / 100];
  state.counters["worst_us"] = frames.back();
}
BENCHMARK(BM_GameFrameDuringAHand)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace mj

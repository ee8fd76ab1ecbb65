// A player who comes back to a hand sees what a player who stayed sees: the client's table
// scene plays a hand against the table engine over the real transport, and at every moment the
// table waits for someone a second, fresh table scene is built from the engine's snapshot for
// that seat alone; both scenes must show the same cards, pools, marks, counts and open offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/GameDataManager.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/headless/HeadlessRunner.h"
#include "net/NetService.h"
#include "net/ServerHost.h"
#include "protocol/HandWall.h"
#include "protocol/MJ13Message.h"
#include "protocol/SnapshotMJ13Data.h"
#include "server/bots/TableBot.h"
#include "server/table/TableEngine.h"
#include "support/LogCapture.h"
#include "support/ReadyWall.h"
#include "table/Game.h"
#include "table/GameContent.h"
#include "table/RecordingInterstitial.h"
#include "table/TableAudio.h"
#include "table/TableHud.h"
#include "table/TableLayout.h"
#include "table/TableLayoutContent.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardTemplateBuilder.h"
#include "table/overlays/ComDialog.h"
#include "table/overlays/DondenBtn.h"
#include "table/overlays/LastOpportunity.h"
#include "table/overlays/MagicBox.h"
#include "table/overlays/UiCanvas.h"

namespace mj {
namespace {

using server::TableEngine;
using Phase = TablePhase;

SeedRandom::Seed SeedOf(int n) {
  SeedRandom::Seed seed{};
  seed[0] = static_cast<std::uint8_t>(n);
  seed[1] = 0x7e;
  return seed;
}

// One table: the connecting client in seat 0, a bot in seat 1 that answers a second after each
// record, so the table also waits on the other seat. A passive seat 1 only says it is ready and
// lets every limit run out: a bot would take a ready hand away with a donden.
class EnginePeer : public ServerListener {
 public:
  static constexpr std::int64_t kBotDelayMs = 1000;

  EnginePeer(TableEngine table, bool passive) : engine(std::move(table)), passive_(passive) {
    auto host = ServerHost::Create(ServerHostSettings{}, *this);
    EXPECT_TRUE(host);
    if (host) host_ = std::move(host).value();
  }

  void OnPeerConnected(SessionId session) override {
    client_ = session;
    Feed({server::TableInput::Kind::kOperation, 1, nowMs, bot_.Hello()});
  }
  void OnOperation(SessionId, std::uint8_t code, const ParameterTable& params, bool) override {
    if (code == MJ13Message::kOperationCode) {
      Feed({server::TableInput::Kind::kOperation, 0, nowMs, params});
    }
  }
  void OnPeerDisconnected(SessionId) override { client_ = 0; }

  void Step(std::int64_t now) {
    nowMs = now;
    host_->Service(0);
    while (!botOps_.empty() && botOps_.front().nowMs <= now) {
      server::TableInput in = std::move(botOps_.front());
      botOps_.pop_front();
      in.nowMs = now;
      Feed(std::move(in));
    }
    Feed({server::TableInput::Kind::kTick, 0, now, {}});
  }

  ClientPeerSettings ClientSettings() const {
    ClientPeerSettings settings;
    settings.serverPublicKey = host_->PublicKey();
    return settings;
  }
  std::uint16_t Port() const { return host_->Port(); }
  bool BotPending() const { return !botOps_.empty(); }

  TableEngine engine;
  std::int64_t nowMs = 0;
  std::int64_t lastSentMs = 0;
  std::vector<std::string> refusals;

 private:
  void Feed(server::TableInput in) {
    const server::TableStep step = engine.Apply(in);
    if (step.Refused()) {
      refusals.push_back("seat " + std::to_string(in.seat) + ": " +
                         std::string(ToString(step.refusal)));
      return;
    }
    for (const server::TableMessage& m : step.messages) {
      if (m.seat == 1) {
        if (passive_) continue;
        for (ParameterTable& op : bot_.OnMessage(m.event)) {
          botOps_.push_back(
              {server::TableInput::Kind::kOperation, 1, nowMs + kBotDelayMs, std::move(op)});
        }
      } else if (client_ != 0) {
        host_->SendEvent(client_, MJ13Message::kEventCode, m.event);
        lastSentMs = nowMs;
      }
    }
  }

  bool passive_;
  server::TableBot bot_;
  std::deque<server::TableInput> botOps_;
  SessionId client_ = 0;
  std::unique_ptr<ServerHost> host_;
};

// A table scene on the headless backend.
struct Scene {
  explicit Scene(NetService& service) {
    CardTemplateBuilder::RegisterAll(world.resources());
    SceneObject& eye = world.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.SetLocalPosition({0.0f, 0.0f, -40.0f});
    eye.AddComponent<Camera>();
    SceneObject& scene = world.CreateObject("GameScene");
    scene.SetActive(false);
    game = &GameContent::Build(world, scene, service);
    game->AdsInterstital = &ad;
    scene.SetActive(true);
  }

  HeadlessRunner run;
  World& world = run.world();
  RecordingInterstitial ad;
  Game* game = nullptr;
};

// What a card shows: hidden, or its picture.
std::string Face(const CardObj* card) {
  if (!card->object().activeInHierarchy()) return "-";
  return card->picture() != nullptr ? card->picture()->name() : "?";
}
std::vector<std::string> Faces(std::span<CardObj* const> cards) {
  std::vector<std::string> out;
  for (const CardObj* c : cards) out.push_back(Face(c));
  return out;
}
std::multiset<std::string> FaceSet(std::span<CardObj* const> cards) {
  std::multiset<std::string> out;
  for (const CardObj* c : cards) {
    if (c->object().activeInHierarchy()) out.insert(Face(c));
  }
  return out;
}
bool Active(const SceneObject* o) { return o != nullptr && o->activeInHierarchy(); }

std::string HudLine(const Game& game, const char* name) {
  const SceneObject* line = game.m_Hud->object().FindChild(name);
  const TextLabel* text = line != nullptr ? UiCanvas::TextOf(*line) : nullptr;
  return text != nullptr ? text->text() : "";
}

// The pixel-free state of a table scene that both players must share; the wall's count is the
// server's.
void ExpectSameTable(const Game& stayed, const Game& back, std::size_t live) {
  const TableTurn& a = stayed.m_Turn;
  const TableTurn& b = back.m_Turn;
  EXPECT_EQ(b.State, a.State);
  EXPECT_EQ(a.WallLeft(), static_cast<std::int32_t>(live)) << "the player who stayed";
  EXPECT_EQ(b.WallLeft(), static_cast<std::int32_t>(live)) << "the player who came back";
  EXPECT_EQ(HudLine(back, "Wall"), "牌山 " + std::to_string(live));
  EXPECT_EQ(b.m_Player[0].Cards(), a.m_Player[0].Cards());
  EXPECT_EQ(b.m_Player[0].TingMarkFlg, a.m_Player[0].TingMarkFlg);
  EXPECT_EQ(b.m_Player[1].TingMarkFlg, a.m_Player[1].TingMarkFlg);
  EXPECT_EQ(b.m_Player[1].EPGListid, a.m_Player[1].EPGListid);
  EXPECT_EQ(b.TreasureID, a.TreasureID);
  // The open check, while one is open: a magic choice or last opportunity follows an older one.
  if (a.State != Game::GAME_WAIT && a.State != Game::GAME_MAGIC0 &&
      a.State != Game::GAME_OPPORTUNITY) {
    EXPECT_EQ(b.m_checkData, a.m_checkData);
  }

  const TableLayout& la = *stayed.m_Layout;
  const TableLayout& lb = *back.m_Layout;
  EXPECT_EQ(Faces(lb.CardList()), Faces(la.CardList()));
  EXPECT_EQ(Face(lb.HandCard()), Face(la.HandCard()));
  EXPECT_EQ(Faces(lb.EatCard()), Faces(la.EatCard()));
  EXPECT_EQ(Faces(lb.EatECard()), Faces(la.EatECard()));
  // A pool that ever held more than the table's twenty places is off on the staying side: its
  // uncounted cards still come off it when claimed.
  if (a.m_Player[0].PoolAddidx + a.m_Player[1].PoolAddidx < 2 * TableLayout::kSeaCards - 2) {
    EXPECT_EQ(Faces(lb.SeaCard()), Faces(la.SeaCard()));
    EXPECT_EQ(Faces(lb.SeaECard()), Faces(la.SeaECard()));
  }
  EXPECT_EQ(Faces(lb.TreasureCard()), Faces(la.TreasureCard()));
  for (std::size_t i = 0; i < TableLayout::kTreasureCards; ++i) {
    EXPECT_EQ(lb.TreasureCard()[i]->object().localPosition(),
              la.TreasureCard()[i]->object().localPosition())
        << "treasure place " << i;
  }
  // The opponent's concealed cards: the same cards (or backs), wherever the gaps fell.
  EXPECT_EQ(FaceSet(lb.CardEList()), FaceSet(la.CardEList()));
  EXPECT_EQ(Face(lb.HandECard()), Face(la.HandECard()));

  EXPECT_EQ(Active(back.m_Tingmark), Active(stayed.m_Tingmark));
  EXPECT_EQ(Active(back.m_ETingmark), Active(stayed.m_ETingmark));
  EXPECT_EQ(back.m_DondenBtn->count(), stayed.m_DondenBtn->count());
  EXPECT_EQ(Active(&back.m_DondenBtn->object()), Active(&stayed.m_DondenBtn->object()));
  EXPECT_EQ(Active(&back.m_MagicBox->object()), Active(&stayed.m_MagicBox->object()));
  EXPECT_EQ(Active(&back.m_LastOpportunity->object()), Active(&stayed.m_LastOpportunity->object()));
  EXPECT_EQ(Active(&back.cmdDialog->object()), Active(&stayed.cmdDialog->object()));
}

class RejoinScene : public ::testing::Test {
 protected:
  RejoinScene() {
    GameDataManager::ResetToStartValues();
    TableAudio::ForgetSharedClick();
  }
  ~RejoinScene() override {
    service.Disconnect();
    GameDataManager::ResetToStartValues();
  }

  void Frame() {
    now_ += HeadlessRunner::kFrameTime * 1000.0;
    peer->Step(static_cast<std::int64_t>(now_));
    stayed->run.Step();
  }

  // Seat 0 is waiting for its own choice, or for the other seat, with every record applied.
  bool Settled() const {
    const std::int32_t s = stayed->game->m_Turn.State;
    const int waiting = peer->engine.Waiting();
    const bool quiet = peer->nowMs - peer->lastSentMs > 200 && stayed->game->RecvMJData.empty();
    if (!quiet) return false;
    if (waiting == 0) {
      return s == Game::MENU_SELECT || s == Game::GAME_PICKSELECT || s == Game::GAME_TING_OUTCARD ||
             s == Game::GAME_MAGIC0 || s == Game::GAME_OPPORTUNITY;
    }
    return waiting == 1 && s == Game::GAME_WAIT;
  }

  // A fresh scene built from the snapshot alone, stepped until it waits as the other does.
  void CompareWithRejoin(const std::string& moment) {
    SCOPED_TRACE(moment);
    NetService none;
    Scene back(none);
    for (const ParameterTable& event : peer->engine.Snapshot(0, peer->nowMs)) {
      back.game->RecvMJData.Push(event);
    }
    const std::int32_t want = stayed->game->m_Turn.State;
    for (int i = 0; i < 600; ++i) {
      if (back.game->RecvMJData.empty() && back.game->m_Turn.State == want && i > 2) break;
      back.run.Step();
    }
    ExpectSameTable(*stayed->game, *back.game, peer->engine.LiveLeft());
    ++compared[moment];
  }

  // Plays the hand: declares ready when offered, exchanges once with a donden when `donden`,
  // discards the drawn card by touch otherwise, and compares at every settled moment.
  void PlayHand(TableEngine engine, bool donden, bool passiveOther) {
    peer = std::make_unique<EnginePeer>(std::move(engine), passiveOther);
    peer->nowMs = static_cast<std::int64_t>(now_);
    service.SetPeerSettings(peer->ClientSettings());
    ASSERT_TRUE(service.Connect("127.0.0.1", peer->Port(), "ZUServer"));
    stayed = std::make_unique<Scene>(service);
    for (int i = 0; i < 1000 && !service.ServerConnect(); ++i) Frame();
    bool dondenDone = !donden;
    bool afterDonden = false;
    int settledAt = -1;
    for (int frame = 0; frame < 60 * 60 * 20 && !peer->engine.Ended(); ++frame) {
      Frame();
      if (!Settled()) continue;
      if (settledAt == peer->engine.deadline()) continue;  // this moment is compared already
      Game& g = *stayed->game;
      const Phase phase = peer->engine.phase();
      const bool mine = peer->engine.Waiting() == 0;
      std::string moment = !mine                          ? "the other's turn"
                           : phase == Phase::kClaim       ? "a claim offered"
                           : phase == Phase::kMagic       ? "the magic choice"
                           : phase == Phase::kOpportunity ? "the last opportunity"
                           : afterDonden                  ? "donden pending"
                                                          : "own turn";
      if (g.m_Turn.AnyReady()) moment += ", ready";
      CompareWithRejoin(moment);
      if (HasFatalFailure() || HasFailure()) return;
      settledAt = static_cast<int>(peer->engine.deadline());
      afterDonden = false;
      if (!mine) continue;
      // Then seat 0 acts, as a player would.
      const std::int32_t s = g.m_Turn.State;
      if (s == Game::MENU_SELECT && g.m_Turn.m_checkData &&
          g.m_Turn.m_checkData->TingSelectCnt > 0 && g.m_Turn.m_Player[0].TingMarkFlg == 0) {
        g.TingBtn();
      } else if (s == Game::GAME_PICKSELECT && !dondenDone && peer->engine.LiveLeft() < 60) {
        dondenDone = true;
        afterDonden = true;
        g.sendDonden();
      } else if (s == Game::GAME_PICKSELECT || s == Game::GAME_TING_OUTCARD) {
        TapDrawnCard();
      }
    }
  }

  void TapDrawnCard() {
    const SceneObject* area = stayed->game->m_Layout->object().FindChild("13");
    ASSERT_NE(area, nullptr);
    const Vector2 at = area->position().xy();
    for (int tap = 0; tap < 2; ++tap) {
      stayed->run.TapWorld(
          {at.x + TableLayoutContent::kTouchOffset.x, at.y + TableLayoutContent::kTouchOffset.y});
      Frame();
      Frame();
    }
  }

  std::size_t LogLines(std::string_view part) const { return log_.Count(part); }

  NetService service;
  std::unique_ptr<EnginePeer> peer;
  std::unique_ptr<Scene> stayed;
  std::map<std::string, int> compared;

 private:
  double now_ = 1000.0;
  test::LogCapture log_;
};

TEST_F(RejoinScene, AReadyHandThroughTheMagicChoiceAndTheLastOpportunity) {
  PlayHand(TableEngine(test::ReadyDealerWall(0), SeedOf(1), {.magicPercent = 100}, 1000), false,
           true);
  EXPECT_TRUE(peer->refusals.empty()) << peer->refusals.front();
  EXPECT_EQ(LogLines("dropped"), 0u);
  for (const char* moment : {"own turn", "own turn, ready", "the other's turn, ready",
                             "the magic choice, ready", "the last opportunity, ready"}) {
    EXPECT_GT(compared[moment], 0) << moment;
  }
}

TEST_F(RejoinScene, AnOpenHandWithClaimsAndADonden) {
  // A fixed seed whose hand offers seat 0 a claim.
  PlayHand(TableEngine(SeedOf(4), {}, 1000), true, false);
  EXPECT_TRUE(peer->refusals.empty()) << peer->refusals.front();
  EXPECT_EQ(LogLines("dropped"), 0u);
  for (const char* moment : {"own turn", "the other's turn", "a claim offered", "donden pending"}) {
    EXPECT_GT(compared[moment], 0) << moment;
  }
}

}  // namespace
}  // namespace mj

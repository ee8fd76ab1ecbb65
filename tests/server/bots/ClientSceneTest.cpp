// The client's own table scene plays whole hands against the table engine over the real
// transport, with a bot in the other seat: every record the server sends is one the scene
// applies, the hand ends on both sides alike, and the scene checks the seal on the wall.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/GameDataManager.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/SceneObject.h"
#include "engine/headless/HeadlessRunner.h"
#include "net/NetService.h"
#include "net/ServerHost.h"
#include "protocol/HandSeal.h"
#include "protocol/MJ13Message.h"
#include "server/bots/TableBot.h"
#include "server/table/TableHost.h"
#include "support/LogCapture.h"
#include "table/Game.h"
#include "table/GameContent.h"
#include "table/RecordingInterstitial.h"
#include "table/TableAudio.h"
#include "table/TableLayout.h"
#include "table/TableLayoutContent.h"
#include "table/overlays/CardTemplateBuilder.h"

namespace mj {
namespace {

using server::TableHost;

// A game server that hosts one table: the connecting client in seat 0, a bot in seat 1.
class EnginePeer : public ServerListener {
 public:
  // The sinks capture this but run only once a table is open, and a table opens only when a client
  // connects, so host_ is already set when Deliver uses it.
  explicit EnginePeer(bool tamperSeed)
      : tables_(TableHost::Sinks{[this](TableHost::Session s, const ParameterTable& event) {
                                   Deliver(s, event);
                                 },
                                 [this](TableHost::Session, std::uint8_t, auto why) {
                                   refusals.emplace_back(ToString(why));
                                 },
                                 [this](const TableHost::Settlement& done) {
                                   // Nothing to commit here: the end record goes out at once.
                                   for (const auto& m : done.held) Deliver(m.to, m.event);
                                   // Recorded after the held events are sent, so a test that finds
                                   // an entry here knows the end record has already gone to the
                                   // host.
                                   ended.push_back(done);
                                 }},
                server::TableBot::Factory(),
                // One fixed hand, so a failure replays.
                [] {
                  SeedRandom::Seed seed{};
                  seed[0] = 0x5e;
                  return seed;
                }),
        tamper_(tamperSeed) {
    // EXPECT rather than ASSERT, because a constructor cannot return early the way ASSERT does; on
    // failure host_ stays null.
    auto host = ServerHost::Create(ServerHostSettings{}, *this);
    EXPECT_TRUE(host);
    if (host) host_ = std::move(host).value();
  }

  void OnPeerConnected(SessionId session) override {
    tables_.Open(session, 0, server::TableEngine::Config{}, nowMs);
  }
  void OnOperation(SessionId session, std::uint8_t code, const ParameterTable& params,
                   bool) override {
    if (code == MJ13Message::kOperationCode) tables_.Operation(session, params, nowMs);
  }
  void OnPeerDisconnected(SessionId session) override { tables_.Leave(session); }

  // The clock is set first because the callbacks stamp their work with nowMs. The tick comes last,
  // so an operation received in this frame is applied before the table looks at its limits.
  void Step(std::int64_t now) {
    nowMs = now;
    host_->Service(0);
    tables_.Tick(now);
  }
  ClientPeerSettings ClientSettings() const {
    ClientPeerSettings settings;
    settings.serverPublicKey = host_->PublicKey();
    return settings;
  }
  std::uint16_t Port() const { return host_->Port(); }

  std::int64_t nowMs = 0;
  std::vector<std::string> refusals;
  std::vector<TableHost::Settlement> ended;

 private:
  void Deliver(TableHost::Session s, const ParameterTable& event) {
    // Only the end record is altered, so a tampered hand plays exactly like an honest one until
    // its result arrives.
    if (!tamper_ || event.GetByte(0) != static_cast<std::uint8_t>(ServerMJ13Code::END)) {
      host_->SendEvent(s, MJ13Message::kEventCode, event);
      return;
    }
    // The event is const, so the change is made in copies and put back level by level: the seed
    // into the record, the record into the forged event.
    ParameterTable forged = event;
    ParameterTable record = *event.Find<ParameterTable>(1);
    std::vector<std::uint8_t> seed = *record.Find<std::vector<std::uint8_t>>(HandSeal::kSeedKey);
    // Flipping the lowest bit gives a different seed whatever the byte was: 0x5e becomes 0x5f, and
    // 0x5f becomes 0x5e.
    seed[0] ^= 1;
    record.Set(HandSeal::kSeedKey, seed);
    forged.Set(1, NestedTable(record));
    host_->SendEvent(s, MJ13Message::kEventCode, forged);
  }

  TableHost tables_;
  bool tamper_;
  // Declared last and so destroyed first: the host holds a reference to this listener and must go
  // while tables_ still exists.
  std::unique_ptr<ServerHost> host_;
};

class ClientScene : public ::testing::Test {
 protected:
  ClientScene() {
    GameDataManager::ResetToStartValues();
    TableAudio::ForgetSharedClick();
    CardTemplateBuilder::RegisterAll(world.resources());
    SceneObject& eye = world.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.SetLocalPosition({0.0f, 0.0f, -40.0f});
    eye.AddComponent<Camera>();
  }
  // Disconnects while the server peer is still alive; the members are destroyed only after this
  // body has run.
  ~ClientScene() override {
    service.Disconnect();
    GameDataManager::ResetToStartValues();
  }

  // Server and client share one simulated clock, with the server stepping first. now_ keeps its
  // fractions: at sixty frames a second three frames lead from 1000 to 1050, where adding a
  // truncated 16 each time would reach only 1048.
  void Frame() {
    now_ += HeadlessRunner::kFrameTime * 1000.0;
    peer->Step(static_cast<std::int64_t>(now_));
    run.Step();
  }

  // Plays a hand: the player discards each drawn card at once by touch and lets every other
  // choice run out. Whether the scene reached the end of the hand.
  bool PlayHand(bool tamperSeed) {
    peer = std::make_unique<EnginePeer>(tamperSeed);
    service.SetPeerSettings(peer->ClientSettings());
    if (!service.Connect("127.0.0.1", peer->Port(), "ZUServer")) return false;
    // No scene exists yet to service the connection, so this loop does it by hand.
    for (int i = 0; i < 1000 && !service.ServerConnect(); ++i) {
      Frame();
      service.Service();
    }
    SceneObject& scene = world.CreateObject("GameScene");
    // Kept inactive until it is built and has its interstitial, so the scene does not start
    // running half set up.
    scene.SetActive(false);
    game = &GameContent::Build(world, scene, service);
    game->AdsInterstital = &ad;
    scene.SetActive(true);
    const int kMaxFrames = 60 * 60 * 20;  // twenty minutes of play
    for (int i = 0; i < kMaxFrames; ++i) {
      const std::int32_t state = game->m_Turn.State;
      if (state == Game::GAME_SHOWENDTEXT || state == Game::GAME_END) return true;
      // A PickCard of 0 means there is no drawn card to tap; such a turn is left to the table's
      // limit.
      if (state == Game::GAME_PICKSELECT && game->m_Turn.m_Player[0].PickCard != 0) {
        const SceneObject* area = game->m_Layout->object().FindChild("13");
        if (area == nullptr) return false;
        const Vector2 at = area->position().xy();
        for (int tap = 0; tap < 2; ++tap) {
          run.TapWorld({at.x + TableLayoutContent::kTouchOffset.x,
                        at.y + TableLayoutContent::kTouchOffset.y});
          Frame();
          Frame();
        }
        // The taps have already advanced four frames, so the Frame below is skipped; the bound
        // counts passes of this loop, not frames.
        continue;
      }
      Frame();
    }
    return false;
  }

  std::size_t LogLines(std::string_view part) const { return log_.Count(part); }

  // Declared before run, so it outlives the scene that was built on it.
  NetService service;
  std::unique_ptr<EnginePeer> peer;
  HeadlessRunner run;
  World& world = run.world();
  RecordingInterstitial ad;
  Game* game = nullptr;

 private:
  double now_ = 1000.0;
  test::LogCapture log_;
};

TEST_F(ClientScene, PlaysAWholeHandAgainstTheServerAndFindsItFair) {
  ASSERT_TRUE(PlayHand(false));
  for (int i = 0; i < 10 && peer->ended.empty(); ++i) Frame();
  ASSERT_EQ(peer->ended.size(), 1u);
  // The streamed front() is evaluated only when the check fails, so it is not called on an empty
  // list.
  EXPECT_TRUE(peer->refusals.empty()) << peer->refusals.front();
  EXPECT_EQ(LogLines("dropped"), 0u);  // every record decoded and applied
  const int winner = peer->ended[0].outcome.winner;
  const EndMJ13Data& end = game->m_Turn.m_EndData;
  // A negative winner means a drawn hand, for which the client must show no win of either kind.
  EXPECT_EQ(end.HuCount + end.Hu2Count > 0, winner >= 0);
  if (winner >= 0) {
    EXPECT_EQ(end.HuPlayerID, winner == 0 ? 0 : 1);
  }
  // An empty value means the scene never reached a verdict, which must fail here before the value
  // is read.
  ASSERT_TRUE(game->m_Turn.m_HandFair.has_value());
  EXPECT_TRUE(*game->m_Turn.m_HandFair);
}

TEST_F(ClientScene, ATamperedSeedFailsTheCheck) {
  ASSERT_TRUE(PlayHand(true));
  ASSERT_TRUE(game->m_Turn.m_HandFair.has_value());
  EXPECT_FALSE(*game->m_Turn.m_HandFair);
  EXPECT_EQ(LogLines("unfair hand"), 1u);
}

}  // namespace
}  // namespace mj

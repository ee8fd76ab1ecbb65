// A player coming back to a hand, without a window: from the device-login tap in the sign-in
// scene (the version document from a loopback web host, then the new link's first datagram,
// its handshake, a registration (a fresh data directory) and the login) to the first frame that
// draws the table built from the snapshot. The server is scripted: its login reply names the
// running hand and it answers the table's ready with a snapshot a real table engine took mid-hand.
// Milliseconds per rejoin.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GuestSignIn.h"
#include "app/AppSettings.h"
#include "app/GameDataManager.h"
#include "app/SceneManager.h"
#include "engine/SceneControls.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "net/KeyPair.h"
#include "net/NetService.h"
#include "protocol/MJ13Message.h"
#include "protocol/ServerCode.h"
#include "scenes/GameScenes.h"
#include "scenes/Login.h"
#include "scenes/LoginContent.h"
#include "server/bots/TableBot.h"
#include "server/table/TableEngine.h"
#include "support/LocalWeb.h"
#include "support/ScriptedServer.h"
#include "table/overlays/CardTemplateBuilder.h"

namespace mj {
namespace {

constexpr int kPatient = 10'000'000;

// What the server sends a seat coming back: a hand two bots have played a few moves into.
std::vector<ParameterTable> SnapshotMidHand() {
  SeedRandom::Seed seed{};
  seed[0] = 0x24;
  server::TableEngine engine(seed, {}, 0);
  std::array<server::TableBot, 2> bots;
  std::vector<server::TableInput> inputs;
  for (int s = 0; s < 2; ++s) {
    inputs.push_back({server::TableInput::Kind::kOperation, s, 0, bots[s].Hello()});
  }
  for (std::size_t n = 0; n < inputs.size() && n < 12; ++n) {
    const server::TableStep step = engine.Apply(inputs[n]);
    for (const server::TableMessage& m : step.messages) {
      for (ParameterTable& op : bots[static_cast<std::size_t>(m.seat)].OnMessage(m.event)) {
        inputs.push_back({server::TableInput::Kind::kOperation, m.seat, 0, std::move(op)});
      }
    }
  }
  return engine.Snapshot(0, 0);
}

void BM_SignInToRejoinedTableDrawn(benchmark::State& state) {
  const KeyPair key = KeyPair::Generate();
  test::LocalWebHost web;
  AppSettings settings;
  settings.fileCipherKey = "41963158027469318520746913852074";
  settings.webHost = web.Base();
  settings.serverPublicKey = KeyPair::ToHex(key.publicKey());
  settings.installedVersionCode = 1;
  const std::vector<ParameterTable> snapshot = SnapshotMidHand();
  NetService ps;
  for (auto _ : state) {
    state.PauseTiming();
    using K = ServerCode::LoginKey;
    test::ServerScript script;
    ParameterTable reply = bench::GuestLoggedIn();
    reply.Set(K::kHandStake, std::int32_t{3});
    reply.Set(K::kHandBigStake, std::int32_t{1});
    reply.Set(K::kHandGold, false);
    bench::GuestSignIn(script, reply, kPatient)
        .Expect(test::ExpectedOperation::Code(MJ13Message::kOperationCode), kPatient);
    for (const ParameterTable& event : snapshot) script.Send(MJ13Message::kEventCode, event);
    ServerHostSettings hs;
    hs.keyPair = key;
    auto server = std::make_unique<test::ScriptedServer>(std::move(script), hs);
    server->SetConnectLimit(kPatient);
    web.Serve("/mahjong/ver.json",
              R"({"ver":1,"stage":0,"mes":"","ip_port":[{"ip":"127.0.0.1","port":)" +
                  std::to_string(server->Port()) + "}]}");
    SceneManager::gGameData.reset();
    GameDataManager::ResetToStartValues();
    auto run = std::make_unique<HeadlessRunner>();
    World& w = run->world();
    CardTemplateBuilder::RegisterAll(w.resources());
    GameScenes::Register(w, settings, ps, nullptr);
    GameScenes::Launch(w);
    Login* login = nullptr;
    for (int frames = 0; login == nullptr && frames < 10; ++frames) {
      run->Step();
      login = w.FindObjectOfType<Login>();
    }
    if (login == nullptr) {
      state.SkipWithError("no sign-in scene");
      break;
    }
    state.ResumeTiming();

    login->device_Login_btn();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto drawn = [&] {
      const SceneControls* table = SceneControls::Of(w, "Game");
      return table != nullptr && !table->Value("myCards").empty();
    };
    while (!drawn() && std::chrono::steady_clock::now() < deadline) {
      server->Step();
      run->Step(0.0f);
    }
    if (!drawn()) {
      state.SkipWithError("the table was not built from the snapshot");
      break;
    }
    run->Step(0.0f);  // the frame that draws it

    state.PauseTiming();
    run.reset();
    ps.Disconnect();
    server.reset();
    state.ResumeTiming();
  }
  SceneManager::gGameData.reset();
}
BENCHMARK(BM_SignInToRejoinedTableDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace mj

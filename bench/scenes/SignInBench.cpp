// The client's cold start without a window: from an empty data directory and the start scene to
// the first frame that draws the sign-in scene; and on to the hand-over to the lobby against a
// web host and a game server on loopback (version check, connection and handshake, registration,
// login). Reported as milliseconds per start.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "GuestSignIn.h"
#include "app/AppSettings.h"
#include "app/GameDataManager.h"
#include "app/SceneManager.h"
#include "app/SceneNames.h"
#include "app/StartScene.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "net/KeyPair.h"
#include "net/NetService.h"
#include "scenes/LoadingLobby.h"
#include "scenes/LoadingLobbyContent.h"
#include "scenes/Login.h"
#include "scenes/LoginContent.h"
#include "support/LocalWeb.h"
#include "support/ScriptedServer.h"

namespace mj {
namespace {

// Frames the scripted server waits for the client; the wall-clock limit of the loop bounds it.
constexpr int kPatient = 10'000'000;

// The key goes in as hex text and must belong to the pair the server uses. The installed version
// is 1, the same number as the "ver" served in the lobby benchmark.
AppSettings Settings(const std::string& webHost, const KeyPair& key) {
  AppSettings s;
  s.fileCipherKey = "41963158027469318520746913852074";
  s.webHost = webHost;
  s.serverPublicKey = KeyPair::ToHex(key.publicKey());
  s.installedVersionCode = 1;
  return s;
}

// One launch in a fresh process state and a fresh data directory.
struct Launch {
  // The game data is static and would otherwise carry over from the previous launch, so it is
  // reset before the new world exists. Every scene is registered before "Start" is loaded, because
  // later scene changes look them up by name. `ps` belongs to the caller and is shared by
  // successive launches.
  Launch(const AppSettings& settings, NetService& ps) {
    SceneManager::gGameData.reset();
    GameDataManager::ResetToStartValues();
    run = std::make_unique<HeadlessRunner>();
    World& w = run->world();
    w.scenes().Register("Start", StartScene::Builder(settings, SceneNames::Default()));
    w.scenes().Register("Login", LoginContent::Builder(settings, ps, nullptr));
    w.scenes().Register(std::string(LoadingLobbyContent::kName),
                        LoadingLobbyContent::Builder(settings));
    w.scenes().Register("Lobby", [](World&) {});
    w.scenes().LoadScene("Start");
  }
  // Looks for the guest login caption among the texts the backend reports. The match is on the
  // whole string, so changing the caption means changing it here as well.
  bool Drawn() const {
    const auto texts = run->backend().Texts();
    return std::find(texts.begin(), texts.end(), "訪客登入") != texts.end();
  }
  std::unique_ptr<HeadlessRunner> run;
};

void BM_StartToSignInDrawn(benchmark::State& state) {
  const KeyPair key = KeyPair::Generate();
  const AppSettings settings = Settings("http://127.0.0.1:1", key);
  NetService ps;
  for (auto _ : state) {
    auto launch = std::make_unique<Launch>(settings, ps);
    int frames = 0;
    // Ten frames are the limit. The check is repeated after the loop because the loop also ends
    // when the frames run out.
    while (!launch->Drawn() && frames < 10) {
      launch->run->Step();
      ++frames;
    }
    if (!launch->Drawn()) state.SkipWithError("the sign-in scene was not drawn");
    // Tearing down the world is not part of a start, so it happens with the clock stopped.
    state.PauseTiming();
    launch.reset();
    state.ResumeTiming();
  }
  SceneManager::gGameData.reset();
}
BENCHMARK(BM_StartToSignInDrawn)->Unit(benchmark::kMillisecond);

void BM_StartToLobbyHandOver(benchmark::State& state) {
  const KeyPair key = KeyPair::Generate();
  test::LocalWebHost web;
  const AppSettings settings = Settings(web.Base(), key);
  NetService ps;
  for (auto _ : state) {
    state.PauseTiming();
    test::ServerScript script;
    bench::GuestSignIn(script, bench::GuestLoggedIn(), kPatient);
    ServerHostSettings hs;
    hs.keyPair = key;
    auto server = std::make_unique<test::ScriptedServer>(std::move(script), hs);
    server->SetConnectLimit(kPatient);
    bool failed = false;
    std::string why;
    server->SetFailureHandler([&failed, &why](const std::string& m) {
      failed = true;
      why = m;
    });
    web.Serve("/mahjong/ver.json",
              R"({"ver":1,"stage":0,"mes":"","ip_port":[{"ip":"127.0.0.1","port":)" +
                  std::to_string(server->Port()) + "}]}");
    state.ResumeTiming();

    auto launch = std::make_unique<Launch>(settings, ps);
    launch->run->Step();
    auto* login = launch->run->world().FindObjectOfType<Login>();
    if (login == nullptr) {
      state.SkipWithError("no sign-in scene");
      break;
    }
    login->device_Login_btn();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (SceneManager::ins->status() != Status::Prepare && !failed &&
           std::chrono::steady_clock::now() < deadline) {
      server->Step();
      launch->run->Step(0.0f);
    }
    if (SceneManager::ins->status() != Status::Prepare) {
      why = "no hand-over to the lobby: " + (failed ? why : login->m_message->text());
      state.SkipWithError(why.c_str());
      break;
    }
    state.PauseTiming();
    launch.reset();
    ps.Disconnect();
    server.reset();
    state.ResumeTiming();
  }
  SceneManager::gGameData.reset();
}
BENCHMARK(BM_StartToLobbyHandOver)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace mj

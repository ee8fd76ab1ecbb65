// The client's cost while nothing happens: the lobby built on the SDL backend (a private Xvfb
// display, the software renderer) and left alone for ten seconds, without a server link or with
// one open to a quiet server on loopback (woken for it as the client program is). Reported: the
// process's CPU time over the wall time (getrusage; the server's thread taken out; the goal is
// under 1 % of one core), the frames stepped and the frames drawn. Without Xvfb the benchmark
// is skipped with a message.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "app/AppSettings.h"
#include "app/GameDataManager.h"
#include "components/WindowSize.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/sdl/FrameLoop.h"
#include "engine/sdl/testing/XvfbServer.h"
#include "net/NetService.h"
#include "net/ServerHost.h"
#include "scenes/LobbyContent.h"

namespace {

constexpr double kIdleSeconds = 10.0;

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const auto s = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return s(u.ru_utime) + s(u.ru_stime);
}

double ThreadCpuSeconds(std::thread& thread) {
  clockid_t clock{};
  timespec t{};
  if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0 || clock_gettime(clock, &t) != 0) {
    return 0.0;
  }
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A server that accepts the link and says nothing, serviced on a thread of its own.
class QuietServer : public mj::ServerListener {
 public:
  static std::unique_ptr<QuietServer> Start() {
    auto server = std::unique_ptr<QuietServer>(new QuietServer());
    auto created = mj::ServerHost::Create({}, *server);
    if (!created) return nullptr;
    server->host_ = std::move(created).value();
    server->thread_ = std::thread([s = server.get()] {
      while (!s->stop_) s->host_->Service(200);
    });
    return server;
  }
  ~QuietServer() override {
    stop_ = true;
    thread_.join();
  }
  mj::ClientPeerSettings ClientSettings() const {
    mj::ClientPeerSettings settings;
    settings.serverPublicKey = host_->PublicKey();
    return settings;
  }
  int Port() const { return host_->Port(); }
  double CpuSeconds() { return ThreadCpuSeconds(thread_); }

  void OnPeerConnected(mj::SessionId) override {}
  void OnOperation(mj::SessionId, std::uint8_t, const mj::ParameterTable&, bool) override {}
  void OnPeerDisconnected(mj::SessionId) override {}

 private:
  QuietServer() = default;
  std::unique_ptr<mj::ServerHost> host_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// state.range(0): 1 with sound (the lobby's music playing through the dummy driver), 0 without;
// state.range(1): 1 with the server link open, 0 with no server.
void BM_IdleLobby(benchmark::State& state) {
  auto xvfb = mj::XvfbServer::Start(960, 640);
  if (!xvfb) {
    state.SkipWithError(("no Xvfb: " + xvfb.error().message()).c_str());
    return;
  }
  setenv("DISPLAY", xvfb.value()->display().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  mj::FrameLoopOptions options;
  options.backend.audio = state.range(0) != 0;
  mj::GameDataManager::ResetToStartValues();
  mj::NetService ps;  // no server: the lobby as it stands while its link is down
  std::unique_ptr<QuietServer> server;
  if (state.range(1) != 0) {
    server = QuietServer::Start();
    if (!server) {
      state.SkipWithError("the loopback server could not start");
      return;
    }
    ps.SetPeerSettings(server->ClientSettings());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    if (ps.Connect("127.0.0.1", server->Port(), "ZUServer")) {
      while (!ps.ServerConnect() && std::chrono::steady_clock::now() < deadline) {
        ps.Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    if (!ps.ServerConnect()) {
      state.SkipWithError("no link to the loopback server");
      return;
    }
  }
  mj::AppSettings settings;
  settings.webHost = "http://127.0.0.1:9";
  for (auto _ : state) {
    auto opened = mj::FrameLoop::Open(options);
    if (!opened) {
      state.SkipWithError(opened.error().message().c_str());
      return;
    }
    auto loop = std::move(opened).value();
    mj::World& w = loop->world();
    ps.SetWakeup([&dispatcher = w.dispatcher()] { dispatcher.Wake(); });
    mj::SceneObject& eye = w.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.SetLocalPosition({0.0f, 0.0f, -40.0f});
    eye.AddComponent<mj::Camera>();
    eye.AddComponent<mj::WindowSize>();
    mj::LobbyContent::Build(w, w.CreateObject("Lobby"), ps, settings, nullptr);

    // A second to settle (the first frames draw and load), then the measured stretch.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point settled = Clock::now() + std::chrono::seconds(1);
    Clock::time_point from{};
    double cpuFrom = 0.0;
    double serverCpuFrom = 0.0;
    std::uint64_t stepsFrom = 0;
    std::uint64_t drawnFrom = 0;
    double wall = 0.0;
    double cpu = 0.0;
    std::uint64_t steps = 0;
    std::uint64_t drawn = 0;
    loop->Run([&](std::uint64_t frames) {
      const Clock::time_point now = Clock::now();
      if (from == Clock::time_point{}) {
        if (now < settled) return;
        from = now;
        cpuFrom = CpuSeconds();
        serverCpuFrom = server ? server->CpuSeconds() : 0.0;
        stepsFrom = frames;
        drawnFrom = w.framesDrawn();
        return;
      }
      wall = std::chrono::duration<double>(now - from).count();
      if (wall >= kIdleSeconds) {
        cpu = CpuSeconds() - cpuFrom;
        if (server) cpu -= server->CpuSeconds() - serverCpuFrom;
        steps = frames - stepsFrom;
        drawn = w.framesDrawn() - drawnFrom;
        w.application().Quit();
      }
    });
    state.SetIterationTime(wall);
    state.counters["cpu_pct"] = wall > 0.0 ? 100.0 * cpu / wall : 0.0;
    state.counters["steps_per_s"] = wall > 0.0 ? static_cast<double>(steps) / wall : 0.0;
    state.counters["drawn"] = static_cast<double>(drawn);
    state.counters["link_up"] = ps.ServerConnect() ? 1.0 : 0.0;
    ps.SetWakeup({});
    loop.reset();
  }
  ps.Disconnect();
  for (int i = 0; i < 50 && ps.Peer().present; ++i) {
    ps.Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  server.reset();
  mj::GameDataManager::ResetToStartValues();
}
BENCHMARK(BM_IdleLobby)
    ->ArgNames({"sound", "link"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

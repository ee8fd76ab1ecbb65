// The client's cost while nothing happens: the lobby built on the SDL backend (a private Xvfb
// display, the software renderer) and left alone for ten seconds. Reported: the process's CPU
// time over the wall time (getrusage; the goal is under 1 % of one core), the frames stepped and
// the frames drawn. Without Xvfb the benchmark is skipped with a message.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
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

// state.range(0): 1 with sound (the lobby's music playing through the dummy driver), 0 without.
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
        stepsFrom = frames;
        drawnFrom = w.framesDrawn();
        return;
      }
      wall = std::chrono::duration<double>(now - from).count();
      if (wall >= kIdleSeconds) {
        cpu = CpuSeconds() - cpuFrom;
        steps = frames - stepsFrom;
        drawn = w.framesDrawn() - drawnFrom;
        w.application().Quit();
      }
    });
    state.SetIterationTime(wall);
    state.counters["cpu_pct"] = wall > 0.0 ? 100.0 * cpu / wall : 0.0;
    state.counters["steps_per_s"] = wall > 0.0 ? static_cast<double>(steps) / wall : 0.0;
    state.counters["drawn"] = static_cast<double>(drawn);
    loop.reset();
  }
  ps.Disconnect();
  mj::GameDataManager::ResetToStartValues();
}
BENCHMARK(BM_IdleLobby)
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

// The game client: the whole game from the start scene on, in a window or headless.
//   client [--settings PATH] [--set key=value]... [--headless | --autoplay] [--frames N]
//          [--assets DIR]
// Exit status: 0 when the game ends, 1 when no window opens, 2 for bad arguments or settings,
// 3 when the automatic player meets a connection error.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/AppSettings.h"
#include "client/AutoPlayer.h"
#include "client/ClientMeasure.h"
#include "client/ClientOptions.h"
#include "client/SdlTapper.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/sdl/FrameLoop.h"
#include "net/Global.h"
#include "scenes/GameScenes.h"
#include "services/HouseAdNetwork.h"
#include "services/LocalGamesService.h"
#include "services/googleMenu.h"

namespace {

// Set by SIGINT or SIGTERM: the headless loop ends after its frame, so the world is ended
// properly (the window's loop hears of them from SDL as a close).
volatile std::sig_atomic_t gStop = 0;
void OnStopSignal(int) { gStop = 1; }
// Set by SIGTSTP: the headless loop switches the app away (the scenes hear of the pause), then
// stops the process until SIGCONT, as a phone freezes an app in the background.
volatile std::sig_atomic_t gSwitchAway = 0;
void OnSwitchAway(int) { gSwitchAway = 1; }

void Fail(const std::string& why) { std::fprintf(stderr, "client: %s\n", why.c_str()); }

std::int64_t UnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The providers of the ads and the games service, and every scene, over world; then the start
// scene, as the engine opens it at launch.
std::unique_ptr<mj::HouseAdNetwork> StartGame(mj::World& world, const mj::AppSettings& settings) {
  auto ads =
      std::make_unique<mj::HouseAdNetwork>(world, mj::HouseAdNetwork::FromSettings(settings));
  mj::googleMenu::InstallPlugin(std::make_shared<mj::LocalGamesService>(
                                    mj::LocalGamesService::FromSettings(settings), UnixSeconds),
                                &world.dispatcher());
  mj::GameScenes::Register(world, settings, mj::Global::PS, ads.get());
  mj::GameScenes::Launch(world);
  return ads;
}

int RunHeadless(const mj::AppSettings& settings, const mj::ClientOptions& options) {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  std::signal(SIGTSTP, OnSwitchAway);
  auto runner = std::make_unique<mj::HeadlessRunner>(settings.dataDir);
  auto ads = StartGame(runner->world(), settings);
  std::unique_ptr<mj::AutoPlayer> player;
  if (options.autoplay) {
    player = std::make_unique<mj::AutoPlayer>(
        runner->world(), [&backend = runner->backend()](mj::Vector2 at) { backend.Tap(at); },
        stdout, options.reconnects);
  }
  const auto frameTime = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<float>(mj::HeadlessRunner::kFrameTime));
  auto next = std::chrono::steady_clock::now();
  for (std::uint64_t n = 0; options.frames == 0 || n < options.frames; ++n) {
    if (gStop != 0 || runner->world().application().quitRequested()) break;
    if (player) player->Step();
    runner->Step();
    if (gSwitchAway != 0) {
      gSwitchAway = 0;
      runner->backend().SetPaused(true);
      runner->Step();  // the scenes hear of the pause
      std::puts("client: switched away");
      std::fflush(stdout);
      std::raise(SIGSTOP);
      runner->backend().SetPaused(false);
      std::puts("client: back");
      std::fflush(stdout);
      next = std::chrono::steady_clock::now();
    }
    // Paced to the wall clock, so that a peer's answer comes within the game's time limits.
    next += frameTime;
    std::this_thread::sleep_until(next);
  }
  const int status = player ? player->status() : 0;
  player.reset();
  runner.reset();  // the scenes go before what they were given
  return status;
}

int RunWindowed(const mj::AppSettings& settings, const mj::ClientOptions& options) {
  mj::FrameLoopOptions loopOptions;
  loopOptions.backend.title = "十三張麻將";
  loopOptions.backend.assetsDir = options.assetsDir;
  loopOptions.backend.software = !settings.gpuRenderer;
  loopOptions.dataPath = settings.dataDir;
  loopOptions.maxFrames = options.frames;
  if (options.measure) {
    // The frames' own cost, not the pacing or the waits between them.
    loopOptions.maxFps = 0;
    loopOptions.busyWait = 0.0f;
    loopOptions.idleWait = 0.0f;
  }
  auto opened = mj::FrameLoop::Open(loopOptions);
  if (!opened) {
    Fail(opened.error().message());
    return 1;
  }
  std::unique_ptr<mj::FrameLoop> loop = std::move(opened).value();
  // What the server sends ends the loop's wait at once, not at its next tick.
  mj::Global::PS.SetWakeup([&dispatcher = loop->world().dispatcher()] { dispatcher.Wake(); });
  auto ads = StartGame(loop->world(), settings);
  mj::SdlTapper tapper(loop->backend().window());
  std::unique_ptr<mj::AutoPlayer> player;
  if (options.autoplay) {
    player = std::make_unique<mj::AutoPlayer>(
        loop->world(), [&tapper](mj::Vector2 at) { tapper.Tap(at); }, stdout, options.reconnects);
  }
  std::unique_ptr<mj::ClientMeasure> measure;
  if (options.measure) measure = std::make_unique<mj::ClientMeasure>(loop->world(), stdout);
  loop->Run([&](std::uint64_t) {
    if (measure) measure->AfterFrame();
    tapper.AfterFrame();
    if (player) player->Step();
  });
  const int status = player ? player->status() : 0;
  mj::Global::PS.SetWakeup({});  // before the world it wakes is gone
  measure.reset();
  player.reset();
  loop.reset();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto options = mj::ClientOptions::Parse(args);
  if (!options) {
    Fail(options.error().message());
    return 2;
  }
  if (options->help) {
    std::fputs(mj::ClientOptions::Usage().c_str(), stdout);
    return 0;
  }
  auto settings = mj::AppSettings::FromCommandLine(args, mj::AppSettings::ProcessEnv);
  if (!settings) {
    Fail(settings.error().message());
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(settings->dataDir, ec);
  if (ec) {
    Fail("data directory " + settings->dataDir + " cannot be made: " + ec.message());
    return 2;
  }

  const int status =
      options->headless ? RunHeadless(*settings, *options) : RunWindowed(*settings, *options);
  mj::googleMenu::Reset();
  mj::Global::PS.Disconnect();
  return status;
}

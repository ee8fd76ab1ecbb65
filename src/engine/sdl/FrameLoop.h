#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/Result.h"
#include "engine/World.h"
#include "engine/sdl/SdlBackend.h"

namespace mj {

struct FrameLoopOptions {
  SdlBackendOptions backend;
  // The persistent data directory; empty keeps preferences in memory.
  std::filesystem::path dataPath;
  int maxFps = 60;
  // A longer frame (a stall, a debugger) is passed on as this much, so timers do not leap.
  float maxFrameTime = 0.25f;
  // Stop after this many frames; 0 runs until the window closes or the app quits.
  std::uint64_t maxFrames = 0;
  // When a frame drew nothing new, the loop waits for input (or a posted effect) before the next
  // one: at most busyWait seconds while components still update every frame (their clocks and
  // the network they service keep going), at most idleWait seconds when nothing does, and never
  // past the time a sleeping routine is due.
  float busyWait = 0.05f;
  float idleWait = 0.5f;
};

// What every program on the SDL backend runs: a window at the design size, a world over it, and
// frames stepped with the measured frame time, at most maxFps a second, until the window is
// closed or the app quits. While nothing moves on screen it draws nothing and waits for input
// instead of stepping at the full rate; the frame after a wait is given the real time that
// passed, so what counts time in Update stays on the clock. The world is ended (OnDestroy,
// preferences saved) before the window.
class FrameLoop {
 public:
  // The loop, or why its window cannot be opened.
  static Result<std::unique_ptr<FrameLoop>> Open(const FrameLoopOptions& options);
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;
  ~FrameLoop();

  World& world() { return *world_; }
  SdlBackend& backend() { return *backend_; }

  // Runs frames until the end; afterFrame (if any) is called after each one with the number of
  // frames run so far. Returns that number.
  std::uint64_t Run(const std::function<void(std::uint64_t frames)>& afterFrame = {});
  // Whether the loop would stop now.
  bool finished() const;

 private:
  FrameLoop() = default;

  FrameLoopOptions options_;
  std::unique_ptr<SdlBackend> backend_;
  std::unique_ptr<World> world_;
  std::uint64_t frames_ = 0;
  std::uint32_t wakeEvent_ = 0;
};

}  // namespace mj

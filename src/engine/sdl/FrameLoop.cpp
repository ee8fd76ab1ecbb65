#include "engine/sdl/FrameLoop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace mj {

Result<std::unique_ptr<FrameLoop>> FrameLoop::Open(const FrameLoopOptions& options) {
  auto created = SdlBackend::Create(options.backend);
  if (!created) {
    return created.error();
  }
  std::unique_ptr<FrameLoop> loop(new FrameLoop());
  loop->options_ = options;
  loop->backend_ = std::move(created).value();
  WorldOptions w;
  w.dataPath = options.dataPath;
  loop->world_ = std::make_unique<World>(*loop->backend_, w);
  SdlBackend* backend = loop->backend_.get();
  loop->world_->resources().SetClipLoader(
      [backend](std::string_view path) { return backend->LoadClip(path); });
  // An effect posted from another thread ends a wait for input at once.
  loop->wakeEvent_ = SDL_RegisterEvents(1);
  if (loop->wakeEvent_ != static_cast<std::uint32_t>(-1)) {
    loop->world_->dispatcher().SetWakeup([type = loop->wakeEvent_] {
      SDL_Event e{};
      e.type = type;
      SDL_PushEvent(&e);
    });
  }
  return loop;
}

FrameLoop::~FrameLoop() {
  world_.reset();  // its components may still stop sounds on the way out
  backend_.reset();
}

bool FrameLoop::finished() const {
  return backend_->quitRequested() || world_->application().quitRequested() ||
         (options_.maxFrames > 0 && frames_ >= options_.maxFrames);
}

std::uint64_t FrameLoop::Run(const std::function<void(std::uint64_t frames)>& afterFrame) {
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const double minFrame = options_.maxFps > 0 ? 1.0 / options_.maxFps : 0.0;
  const auto seconds = [freq](Uint64 from, Uint64 to) {
    return static_cast<double>(to - from) / freq;
  };
  Uint64 last = SDL_GetPerformanceCounter();
  double dt = minFrame > 0.0 ? minFrame : 1.0 / 60.0;
  while (!finished()) {
    const Uint64 start = SDL_GetPerformanceCounter();
    world_->Step(static_cast<float>(dt));
    ++frames_;
    if (afterFrame) {
      afterFrame(frames_);
    }
    if (finished()) {
      break;
    }
    // The cap: sleep off what is left of this frame's share of a second.
    const double spent = seconds(start, SDL_GetPerformanceCounter());
    if (spent < minFrame) {
      SDL_Delay(static_cast<Uint32>((minFrame - spent) * 1000.0));
    }
    // Nothing new on screen: wait for input, a posted effect, the next tick of what updates or
    // the routine due first.
    double waited = 0.0;
    if (!world_->drewLastFrame() && !backend_->touching()) {
      const float wait = world_->busy() ? options_.busyWait : options_.idleWait;
      int timeoutMs = std::max(0, static_cast<int>(wait * 1000.0f));
      const Uint64 from = SDL_GetPerformanceCounter();
      if (const std::optional<double> due = world_->SecondsToNextDue()) {
        // The next frame's time is the wall time since the last one began, so what already
        // passed of it counts; rounded up, so that the frame after the wait finds it due.
        const double dueMs = std::ceil((*due - seconds(last, from)) * 1000.0);
        if (dueMs < static_cast<double>(timeoutMs)) {
          timeoutMs = static_cast<int>(std::max(0.0, dueMs));
        }
      }
      SDL_WaitEventTimeout(nullptr, timeoutMs);
      waited = seconds(from, SDL_GetPerformanceCounter());
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    // A stall is passed on as at most maxFrameTime, so timers do not leap; a wait is real time.
    dt = std::min(seconds(last, now), static_cast<double>(options_.maxFrameTime) + waited);
    last = now;
  }
  return frames_;
}

}  // namespace mj

#include "engine/sdl/FrameLoop.h"

#include <SDL.h>

#include <algorithm>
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
  Uint64 last = SDL_GetPerformanceCounter();
  double dt = minFrame > 0.0 ? minFrame : 1.0 / 60.0;
  while (!finished()) {
    const Uint64 start = SDL_GetPerformanceCounter();
    world_->Step(static_cast<float>(std::min(dt, static_cast<double>(options_.maxFrameTime))));
    ++frames_;
    if (afterFrame) {
      afterFrame(frames_);
    }
    // The cap: sleep off what is left of this frame's share of a second.
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
    if (spent < minFrame) {
      SDL_Delay(static_cast<Uint32>((minFrame - spent) * 1000.0));
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    dt = static_cast<double>(now - last) / freq;
    last = now;
  }
  return frames_;
}

}  // namespace mj

// The card gallery: every card picture in every posture, tinted, in a window.
//   card-gallery [--frames N] [--ready-after N] [--assets DIR]
// --ready-after prints "ready" on stdout once N frames were shown (the Xvfb test waits for it);
// --frames ends the program after N frames. Closing the window (or SIGTERM) ends it too.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "card-gallery/CardGallery.h"
#include "engine/sdl/FrameLoop.h"
#include "engine/sdl/SpriteSheet.h"

namespace {

bool ParseCount(const char* text, std::uint64_t& out) {
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0') {
    return false;
  }
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  mj::FrameLoopOptions options;
  options.backend.title = "牌面一覽";
  std::uint64_t readyAfter = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--frames" && hasValue && ParseCount(argv[i + 1], options.maxFrames)) {
      ++i;
    } else if (arg == "--ready-after" && hasValue && ParseCount(argv[i + 1], readyAfter)) {
      ++i;
    } else if (arg == "--assets" && hasValue) {
      options.backend.assetsDir = argv[++i];
    } else {
      std::fprintf(stderr, "usage: card-gallery [--frames N] [--ready-after N] [--assets DIR]\n");
      return 2;
    }
  }
  auto opened = mj::FrameLoop::Open(options);
  if (!opened) {
    std::fprintf(stderr, "card-gallery: %s\n", opened.error().message().c_str());
    return 1;
  }
  const std::unique_ptr<mj::FrameLoop> loop = std::move(opened).value();
  if (loop->backend().sprites().size() == 0) {
    std::fprintf(stderr, "card-gallery: no card pictures in %s\n",
                 loop->backend().assetsDir().c_str());
    return 1;
  }
  std::fprintf(stderr, "card-gallery: drawing with the %s renderer\n",
               loop->backend().rendererName().c_str());
  mj::CardGallery::Build(loop->world());
  loop->Run([readyAfter](std::uint64_t frames) {
    if (frames == readyAfter) {
      std::printf("ready\n");
      std::fflush(stdout);
    }
  });
  return 0;
}

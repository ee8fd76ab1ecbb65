// The sounds the build generates: every clip the table, the magic box and the bet table ask for,
// and the spoken calls, is in the build's assets and loads through the SDL backend with a real
// length.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/sdl/AssetPaths.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/testing/SdlTestDisplay.h"

namespace mj {
namespace {

std::vector<std::string> ClipPaths() {
  std::vector<std::string> paths{"Sounds/m/game1",  "Sounds/m/bgame1", "Sounds/m/odds1",
                                 "Sounds/m/bodds1", "Sounds/c_click",  "Sounds/c_out",
                                 "Sounds/magic",    "Sounds/hit",      "Sounds/magic1"};
  for (int base : {0, 10, 20}) {
    for (int n = 1; n <= 9; ++n) {
      paths.push_back("Sounds/card/c" + std::to_string(base + n));
    }
  }
  for (int code = 31; code <= 37; ++code) {
    paths.push_back("Sounds/card/c" + std::to_string(code));
  }
  for (const char* call : {"chi", "pong", "gang", "ting", "hu"}) {
    paths.push_back(std::string("Sounds/call/") + call);
  }
  return paths;
}

// The samples of a clip in the mixer's format, empty when it does not load.
std::vector<std::int16_t> Samples(const std::string& name) {
  const std::string file = (AssetPaths::BuildTree() / "Sounds").string() + "/" + name + ".wav";
  Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
  EXPECT_NE(chunk, nullptr) << file << ": " << Mix_GetError();
  if (chunk == nullptr) return {};
  std::vector<std::int16_t> samples(chunk->alen / sizeof(std::int16_t));
  std::memcpy(samples.data(), chunk->abuf, samples.size() * sizeof(std::int16_t));
  Mix_FreeChunk(chunk);
  return samples;
}

int Peak(const std::vector<std::int16_t>& samples) {
  int peak = 0;
  for (std::int16_t s : samples) {
    peak = std::max(peak, std::abs(static_cast<int>(s)));
  }
  return peak;
}

class GeneratedSoundsTest : public SdlTestDisplay<> {
 protected:
  void SetUp() override {
    SdlTestDisplay<>::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    SdlBackendOptions o;
    o.assetsDir = AssetPaths::BuildTree();
    auto backend = SdlBackend::Create(o);
    ASSERT_TRUE(backend.ok()) << backend.error();
    backend_ = std::move(backend).value();
    ASSERT_TRUE(backend_->audioOpen());
  }
  void TearDown() override { backend_.reset(); }

  std::unique_ptr<SdlBackend> backend_;
};

TEST_F(GeneratedSoundsTest, EveryClipIsBuiltAndLoadsWithALength) {
  const std::vector<std::string> paths = ClipPaths();
  ASSERT_EQ(paths.size(), 48u);
  for (const std::string& path : paths) {
    const auto clip = backend_->LoadClip(path);
    ASSERT_TRUE(clip.has_value()) << path << " under " << AssetPaths::BuildTree();
    EXPECT_GT(clip->length, 0.05f) << path;
    // Short effects and names, music of a few seconds.
    EXPECT_LT(clip->length, path.starts_with("Sounds/m/") ? 20.0f : 3.0f) << path;
  }
}

// A loop that does not start and end near silence clicks each time it wraps round.
TEST_F(GeneratedSoundsTest, MusicStartsAndEndsInSilenceAndIsHeard) {
  int freq = 0;
  Uint16 format = 0;
  int channels = 0;
  ASSERT_NE(Mix_QuerySpec(&freq, &format, &channels), 0);
  ASSERT_EQ(format, AUDIO_S16SYS);
  for (const char* name : {"m/game1", "m/bgame1", "m/odds1", "m/bodds1"}) {
    const std::vector<std::int16_t> samples = Samples(name);
    ASSERT_GT(samples.size(), static_cast<std::size_t>(2 * channels)) << name;
    constexpr int kQuiet = 328;  // 1 % of full scale
    for (int c = 0; c < channels; ++c) {
      EXPECT_LT(std::abs(samples[static_cast<std::size_t>(c)]), kQuiet) << name;
      EXPECT_LT(std::abs(samples[samples.size() - static_cast<std::size_t>(channels - c)]), kQuiet)
          << name;
    }
    EXPECT_GT(Peak(samples), 8000) << name;
  }
}

// A call made of silence would load with a length and still say nothing.
TEST_F(GeneratedSoundsTest, SpokenCallsAreHeard) {
  for (const char* name : {"call/chi", "call/pong", "call/gang", "call/ting", "call/hu"}) {
    EXPECT_GT(Peak(Samples(name)), 8000) << name;
  }
}

}  // namespace
}  // namespace mj

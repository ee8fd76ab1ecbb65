// The table's background as the SDL backend draws it under a private Xvfb display: the cloth
// picture covers the screen and carries the two material tints of the table kind.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameDataManager.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/testing/ScreenshotFile.h"
#include "engine/sdl/testing/SdlTestDisplay.h"
#include "table/TableLayout.h"
#include "table/TableLayoutContent.h"
#include "table/overlays/CardTemplateBuilder.h"

namespace mj {
namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
// Nothing like the cloth under any tint, so a pixel of it shows the back was not drawn.
constexpr Color kBackground{1.0f, 0.0f, 1.0f, 1.0f};

struct Rgb {
  float r, g, b;
  float Sum() const { return r + g + b; }
};

// How close two colours are in hue alone: 1 for the same direction in RGB.
float Likeness(Rgb a, Rgb b) {
  const float dot = a.r * b.r + a.g * b.g + a.b * b.b;
  const float len =
      std::sqrt((a.r * a.r + a.g * a.g + a.b * a.b) * (b.r * b.r + b.g * b.g + b.b * b.b));
  return len > 0.0f ? dot / len : 0.0f;
}

Rgb Mix(const Color& top, const Color& bottom, float t) {
  return {top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
          top.b + (bottom.b - top.b) * t};
}

class TableBackScreenshotTest : public SdlTestDisplay<>,
                                public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SdlTestDisplay<>::SetUp();
    if (HasFatalFailure()) return;
    auto backend = SdlBackend::Create({});
    ASSERT_TRUE(backend.ok()) << backend.error();
    backend_ = std::move(backend).value();
    GameDataManager::ResetToStartValues();
    GameDataManager::g_BigMunkun = GetParam();
    world_ = std::make_unique<World>(*backend_);
    CardTemplateBuilder::RegisterAll(world_->resources());
    SceneObject& cam = world_->CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.SetLocalPosition({0.0f, 0.0f, -100.0f});
    cam.AddComponent<Camera>().SetBackgroundColor(kBackground);
    TableLayoutContent::Build(*world_, world_->CreateObject("Table"),
                              CardTemplateBuilder::kCardObjPath);
    for (int i = 0; i < 3; ++i) world_->Step(1.0f / 60.0f);
  }
  void TearDown() override {
    world_.reset();
    backend_.reset();
    GameDataManager::ResetToStartValues();
  }

  Rgb PixelAt(int x, int y) {
    Uint32 v = 0;
    const SDL_Rect r{x, y, 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(backend_->renderer(), &r, SDL_PIXELFORMAT_RGBA32, &v, 4), 0);
    return {static_cast<float>(v & 0xff) / 255.0f, static_cast<float>((v >> 8) & 0xff) / 255.0f,
            static_cast<float>((v >> 16) & 0xff) / 255.0f};
  }
  // The mean of the 9 x 9 pixels round a point, which evens out the felt's grain.
  Rgb MeanAt(int x, int y) {
    Rgb sum{0, 0, 0};
    for (int dy = -4; dy <= 4; ++dy) {
      for (int dx = -4; dx <= 4; ++dx) {
        const Rgb p =
            PixelAt(std::clamp(x + dx, 0, kWidth - 1), std::clamp(y + dy, 0, kHeight - 1));
        sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b};
      }
    }
    return {sum.r / 81.0f, sum.g / 81.0f, sum.b / 81.0f};
  }
  // With MJ_SHOT_DIR set, the screen as a PNG file there, to look at.
  void Keep(const std::string& name) {
    ASSERT_TRUE(ScreenshotFile::KeepIfAsked(backend_->renderer(), kWidth, kHeight, name));
  }

  std::unique_ptr<SdlBackend> backend_;
  std::unique_ptr<World> world_;
};

TEST_P(TableBackScreenshotTest, ClothCoversTheScreenInTheTableKindsTints) {
  Keep(GetParam() ? "table-back-big" : "table-back");
  const Rgb magenta{kBackground.r, kBackground.g, kBackground.b};
  for (const auto& [x, y] : {std::pair{1, 1},
                             {kWidth - 2, 1},
                             {1, kHeight - 2},
                             {kWidth - 2, kHeight - 2},
                             {kWidth / 2, kHeight / 2}}) {
    EXPECT_LT(Likeness(PixelAt(x, y), magenta), 0.9f) << "no cloth at " << x << "," << y;
  }

  // "_Color" shades the top, "_Color2" the bottom, blending between.
  const TableLayout::BackColors tints = TableLayout::BackgroundColors(GetParam());
  for (int y : {80, kHeight / 2, kHeight - 80}) {
    const float t = static_cast<float>(y) / static_cast<float>(kHeight);
    const Rgb seen = MeanAt(kWidth / 2, y);
    EXPECT_GT(Likeness(seen, Mix(tints.color, tints.color2, t)), 0.97f) << "row " << y;
  }

  // A picture, not a flat fill: lit in the middle, a darker rim at the edge.
  const int y = kHeight / 2;
  EXPECT_GT(MeanAt(kWidth / 2, y).Sum(), MeanAt(80, y).Sum() * 1.03f);
  EXPECT_GT(MeanAt(80, y).Sum(), MeanAt(6, y).Sum() * 1.2f);
}

INSTANTIATE_TEST_SUITE_P(OrdinaryAndBigSlam, TableBackScreenshotTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& kind) {
                           return kind.param ? "BigSlam" : "Ordinary";
                         });

}  // namespace
}  // namespace mj

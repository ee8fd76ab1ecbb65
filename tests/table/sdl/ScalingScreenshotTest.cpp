// The table scene's pieces drawn by the SDL backend in windows of other sizes than the design's
// 960 x 640, from very wide to a phone's portrait: the whole design rectangle stays in view (a
// card at its centre whole), the cloth and the felt round it cover the window to its edges in the
// table's two tones, and text is drawn at the size it is shown.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "app/GameDataManager.h"
#include "components/WindowSize.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/testing/ScreenshotFile.h"
#include "engine/sdl/testing/SdlTestDisplay.h"
#include "table/TableLayout.h"
#include "table/TableLayoutContent.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardTemplateBuilder.h"
#include "table/overlays/UiCanvas.h"

namespace mj {
namespace {

// Nothing like the cloth or a card, so a pixel of it shows that neither was drawn there.
constexpr Color kBackground{1.0f, 0.0f, 1.0f, 1.0f};
constexpr float kHalfWidth = 7.5f;  // the design rectangle, in world units
constexpr float kHalfHeight = 5.0f;

struct Size {
  int width;
  int height;
};

// The screen is large enough for every window size of the table.
class ScalingScreenshotTest : public SdlTestDisplay<::testing::TestWithParam<Size>, 2048, 1536> {
 protected:
  void SetUp() override {
    SdlTestDisplay::SetUp();
    if (HasFatalFailure()) return;
    SdlBackendOptions o;
    o.width = GetParam().width;
    o.height = GetParam().height;
    o.audio = false;
    auto backend = SdlBackend::Create(o);
    ASSERT_TRUE(backend.ok()) << backend.error();
    backend_ = std::move(backend).value();
    SDL_GetRendererOutputSize(backend_->renderer(), &w_, &h_);
    GameDataManager::ResetToStartValues();
    world_ = std::make_unique<World>(*backend_);
    CardTemplateBuilder::RegisterAll(world_->resources());
    SceneObject& cam = world_->CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.SetLocalPosition({0.0f, 0.0f, -100.0f});
    cam.AddComponent<Camera>().SetBackgroundColor(kBackground);
    cam.AddComponent<WindowSize>();
    SceneObject& table = world_->CreateObject("Table");
    TableLayoutContent::Build(*world_, table, CardTemplateBuilder::kCardObjPath);
    card_ = world_->Instantiate(CardTemplateBuilder::kCardObjPath, &table);
    ASSERT_NE(card_, nullptr);
    card_->SetLocalPosition({0.0f, 0.0f, -10.0f});
    card_->GetComponent<CardObj>()->SetCard(CARD_POSTURE::STAND, 5);
    // A caption in design pixels near the top edge of the design rectangle, as the overlays
    // place theirs.
    SceneObject& canvas = UiCanvas::Create(world_->CreateObject("Overlay"), "Canvas");
    SceneObject& caption = canvas.CreateChild("caption");
    caption.SetLocalPosition({0.0f, 270.0f, -20.0f});
    UiCanvas::AddText(caption, "東南西北", 40, 100);
    for (int i = 0; i < 3; ++i) world_->Step(1.0f / 60.0f);
    Keep();
  }
  void TearDown() override {
    world_.reset();
    backend_.reset();
    GameDataManager::ResetToStartValues();
  }

  SDL_Color PixelAt(int x, int y) {
    Uint32 v = 0;
    const SDL_Rect r{x, y, 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(backend_->renderer(), &r, SDL_PIXELFORMAT_RGBA32, &v, 4), 0);
    return {static_cast<Uint8>(v & 0xff), static_cast<Uint8>((v >> 8) & 0xff),
            static_cast<Uint8>((v >> 16) & 0xff), 255};
  }
  static bool IsBackground(SDL_Color c) { return c.r > 230 && c.g < 30 && c.b > 230; }
  // How close the mean colour of the 9 x 9 pixels round a window pixel (evening out the felt's
  // grain) is to c in hue alone: 1 for the same direction in RGB.
  float LikenessAt(int x, int y, const Color& c) {
    float r = 0, g = 0, b = 0;
    for (int dy = -4; dy <= 4; ++dy) {
      for (int dx = -4; dx <= 4; ++dx) {
        const SDL_Color p = PixelAt(std::clamp(x + dx, 0, w_ - 1), std::clamp(y + dy, 0, h_ - 1));
        r += p.r;
        g += p.g;
        b += p.b;
      }
    }
    const float dot = r * c.r + g * c.g + b * c.b;
    const float len = std::sqrt((r * r + g * g + b * b) * (c.r * c.r + c.g * c.g + c.b * c.b));
    return len > 0.0f ? dot / len : 0.0f;
  }
  // A world point to window pixels (y down).
  std::pair<int, int> Pixel(float x, float y) const {
    const Vector2 s = world_->WorldToScreenPoint({x, y, 0.0f});
    return {static_cast<int>(std::lround(s.x)), h_ - 1 - static_cast<int>(std::lround(s.y))};
  }
  // With MJ_SHOT_DIR set, the window as a PNG file there, to look at.
  void Keep() {
    const std::string name =
        "scaled-" + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
    ASSERT_TRUE(ScreenshotFile::KeepIfAsked(backend_->renderer(), w_, h_, name));
  }

  std::unique_ptr<SdlBackend> backend_;
  std::unique_ptr<World> world_;
  SceneObject* card_ = nullptr;
  int w_ = 0;
  int h_ = 0;
};

TEST_P(ScalingScreenshotTest, TheDesignRectangleStaysWholeAndTheClothCoversTheWindow) {
  ASSERT_EQ(w_, GetParam().width);
  ASSERT_EQ(h_, GetParam().height);
  // The design rectangle's corners are on screen and on the cloth.
  for (float sx : {-1.0f, 1.0f}) {
    for (float sy : {-1.0f, 1.0f}) {
      const auto [x, y] = Pixel(sx * (kHalfWidth - 0.05f), sy * (kHalfHeight - 0.05f));
      ASSERT_GE(x, 0);
      ASSERT_LT(x, w_);
      ASSERT_GE(y, 0);
      ASSERT_LT(y, h_);
      EXPECT_FALSE(IsBackground(PixelAt(x, y)))
          << "no cloth at the design corner " << x << "," << y;
    }
  }
  // The window's corners and the middles of its edges: cloth or felt, neither bare nor black,
  // and along the top in the top tone, along the bottom in the bottom one. (Halfway up the
  // sides the treasure row waits beside the design rectangle for the deal.)
  const TableLayout::BackColors tints = TableLayout::BackgroundColors(false);
  for (int y : {0, h_ / 2, h_ - 1}) {
    for (int x : {0, w_ / 2, w_ - 1}) {
      if (x == w_ / 2 && y == h_ / 2) continue;  // the card
      const SDL_Color c = PixelAt(x, y);
      EXPECT_FALSE(IsBackground(c)) << "nothing drawn at " << x << "," << y;
      EXPECT_GT(c.r + c.g + c.b, 30) << "black at " << x << "," << y;
      if (y == h_ / 2) continue;
      EXPECT_GT(LikenessAt(x, y, y == 0 ? tints.color : tints.color2), 0.97f)
          << "not in the table's tone at " << x << "," << y;
    }
  }
}

TEST_P(ScalingScreenshotTest, ACentredCardIsWholeAndTheCaptionIsDrawnAtItsShownSize) {
  // Most of the card's rectangle is its light face, whatever the window.
  const float scale = static_cast<float>(h_) / (2.0f * world_->mainCamera()->orthographicSize());
  const auto [left, top] = Pixel(-0.28f, 0.4f);
  const auto [right, bottom] = Pixel(0.28f, -0.4f);
  int light = 0;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const SDL_Color c = PixelAt(x, y);
      light += c.r + c.g + c.b > 3 * 200;
    }
  }
  EXPECT_GT(light * 2, (right - left + 1) * (bottom - top + 1)) << "no card face";

  // The caption: many light pixels in the band where it stands, more in a larger window, as
  // text rendered at the shown size would have (a scaled bitmap would too, but not crisply:
  // count the pixels that are nearly pure white).
  const auto [tx, ty] = Pixel(0.0f, 270.0f / UiCanvas::kPixelsPerUnit);
  const int halfW = static_cast<int>(2.5f * 40.0f * scale / UiCanvas::kPixelsPerUnit);
  const int halfH = static_cast<int>(0.8f * 40.0f * scale / UiCanvas::kPixelsPerUnit);
  int white = 0;
  for (int y = ty - halfH; y <= ty + halfH; ++y) {
    for (int x = tx - halfW; x <= tx + halfW; x += 1) {
      const SDL_Color c = PixelAt(x, y);
      white += c.r > 245 && c.g > 245 && c.b > 245;
    }
  }
  const float area =
      (40.0f * scale / UiCanvas::kPixelsPerUnit) * (40.0f * scale / UiCanvas::kPixelsPerUnit);
  EXPECT_GT(static_cast<float>(white), 0.5f * area) << "too few text pixels";
}

INSTANTIATE_TEST_SUITE_P(Windows, ScalingScreenshotTest,
                         // Wider than the cloth, 21:9, 16:9, the design, 4:3, portrait, a
                         // phone's 9:19.5 upright.
                         ::testing::Values(Size{2000, 700}, Size{1920, 820}, Size{1280, 720},
                                           Size{960, 640}, Size{1024, 768}, Size{2048, 1536},
                                           Size{640, 960}, Size{600, 1300}),
                         [](const ::testing::TestParamInfo<Size>& s) {
                           return std::to_string(s.param.width) + "x" +
                                  std::to_string(s.param.height);
                         });

}  // namespace
}  // namespace mj

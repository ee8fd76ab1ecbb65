// Each overlay opened over a plain table on the SDL backend, under a private Xvfb display: a
// few pixels of it and its texts read back from the renderer.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GameDataManager.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/testing/SdlTestDisplay.h"
#include "engine/sdl/testing/ScreenshotFile.h"
#include "protocol/EndMJ13Data.h"
#include "table/overlays/AccEndDialog.h"
#include "table/overlays/AccEndDialogContent.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardTemplateBuilder.h"
#include "table/overlays/ComDialog.h"
#include "table/overlays/ComDialogContent.h"
#include "table/overlays/DondenAni.h"
#include "table/overlays/DondenAniContent.h"
#include "table/overlays/DondenBtn.h"
#include "table/overlays/DondenBtnContent.h"
#include "table/overlays/EndText.h"
#include "table/overlays/EndTextContent.h"
#include "table/overlays/LastOpportunity.h"
#include "table/overlays/LastOpportunityContent.h"
#include "table/overlays/MagicBox.h"
#include "table/overlays/MagicBoxContent.h"
#include "table/overlays/RecordingTableCommands.h"
#include "table/overlays/TingBox.h"
#include "table/overlays/TingBoxContent.h"

namespace mj {
namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr Color kFelt{0.08f, 0.32f, 0.2f, 1.0f};

struct Rgb {
  int r, g, b;
};

// Gives each test a fresh backend, a world drawing to it, a camera and an empty "Game" object to
// build overlays under. A test builds an overlay, shows it, runs frames and only then reads
// pixels, since a change shows on screen only once a step has drawn it.
class OverlayScreenshotTest : public SdlTestDisplay<> {
 protected:
  void SetUp() override {
    SdlTestDisplay<>::SetUp();
    // A failed ASSERT in the base SetUp returns from that function only, so without this check the
    // backend would be created with no display behind it.
    if (HasFatalFailure()) return;
    auto backend = SdlBackend::Create({});
    ASSERT_TRUE(backend.ok()) << backend.error();
    backend_ = std::move(backend).value();
    ASSERT_TRUE(backend_->hasFont()) << "no Noto CJK font (Debian fonts-noto-cjk)";
    // This state is static and outlives a test, so it is reset here as well as in TearDown, and no
    // test depends on what ran before it.
    GameDataManager::ResetToStartValues();
    world_ = std::make_unique<World>(*backend_);
    // Must come before any Build call that is handed kCardObjPath, because the card templates are
    // looked up in these resources.
    CardTemplateBuilder::RegisterAll(world_->resources());
    SceneObject& cam = world_->CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.SetLocalPosition({0.0f, 0.0f, -100.0f});
    cam.AddComponent<Camera>().SetBackgroundColor(kFelt);
    game_ = &world_->CreateObject("Game");
    Frames();
  }
  void TearDown() override {
    // The world was constructed on a reference to the backend, so it has to go first.
    world_.reset();
    backend_.reset();
    GameDataManager::ResetToStartValues();
  }

  // Advances time by n sixtieths of a second: the default 3 is 0.05 s, while 120 gives an
  // animation 2 s to play.
  void Frames(int n = 3) {
    for (int i = 0; i < n; ++i) world_->Step(1.0f / 60.0f);
  }
  // With MJ_SHOT_DIR set, the screen as a PNG file there, to look at.
  void Keep(const std::string& name) {
    ASSERT_TRUE(ScreenshotFile::KeepIfAsked(backend_->renderer(), kWidth, kHeight, name));
  }

  Rgb PixelAt(int x, int y) {
    Uint32 v = 0;
    // Keeps the one-pixel read inside the window: x = -5 reads column 0 and y = 640 reads row 639.
    // A box that hangs over an edge therefore counts the border pixels repeatedly.
    const SDL_Rect r{std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1), 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(backend_->renderer(), &r, SDL_PIXELFORMAT_RGBA32, &v, 4), 0);
    // RGBA32 stores the bytes in the order R, G, B, A, so on a little-endian machine red is the
    // lowest byte of v.
    return {static_cast<int>(v & 0xff), static_cast<int>((v >> 8) & 0xff),
            static_cast<int>((v >> 16) & 0xff)};
  }
  // Top-left pixel coordinates of a world point.
  SDL_Point Screen(Vector3 world) const {
    const Vector2 p = world_->WorldToScreenPoint(world);
    // Screen points have y growing upwards and pixels have it growing downwards, hence the flip. A
    // point at y = 0 becomes row 640, one past the last, which PixelAt clamps.
    return {static_cast<int>(p.x), kHeight - static_cast<int>(p.y)};
  }
  static bool IsFelt(Rgb c) {
    // The tolerance of 12 per channel accepts, for example, red from 8 to 32. All three channels
    // must fit, so a colour that departs in just one already counts as covered.
    return std::abs(c.r - 20) <= 12 && std::abs(c.g - 82) <= 12 && std::abs(c.b - 51) <= 12;
  }
  // How many pixels of a box around the object differ from the plain table.
  int CoveredAround(const SceneObject& object, int halfWidth, int halfHeight) {
    const SDL_Point c = Screen(object.position());
    int covered = 0;
    // Samples every second pixel both ways, so the result is a number of samples and thresholds
    // must be chosen to match: half sizes 8 and 8 give 9 x 9 = 81 samples, of which the card
    // checks want more than 30.
    for (int x = c.x - halfWidth; x <= c.x + halfWidth; x += 2) {
      for (int y = c.y - halfHeight; y <= c.y + halfHeight; y += 2) {
        covered += IsFelt(PixelAt(x, y)) ? 0 : 1;
      }
    }
    return covered;
  }
  // The pixels a label's text changes: drawn once with its text and once without.
  int TextPixels(TextLabel& label) {
    const SDL_Point c = Screen(label.object().position());
    const auto read = [&] {
      std::vector<Uint32> box;
      for (int x = c.x - 160; x <= c.x + 160; x += 2) {
        for (int y = c.y - 40; y <= c.y + 40; y += 2) {
          const Rgb p = PixelAt(x, y);
          box.push_back(static_cast<Uint32>(p.r << 16 | p.g << 8 | p.b));
        }
      }
      return box;
    };
    Frames(1);
    const auto with = read();
    // A copy is needed, since the label's own text is blanked on the next line and must be put
    // back afterwards.
    const std::string text = label.text();
    label.SetText("");
    Frames(1);
    const auto without = read();
    label.SetText(text);
    // Draws the restored text again, so that a later screenshot or the next label's first read
    // sees the overlay complete.
    Frames(1);
    int changed = 0;
    // Both reads walk the same box in the same order, so equal indices are the same screen point.
    for (std::size_t i = 0; i < with.size(); ++i) changed += with[i] != without[i] ? 1 : 0;
    return changed;
  }
  // Every label of the overlay that shows text must have drawn some.
  void ExpectTextsDrawn(const SceneObject& root, int atLeast) {
    std::vector<TextLabel*> labels;
    root.GetComponentsInChildren<TextLabel>(labels);
    int shown = 0;
    for (TextLabel* label : labels) {
      // Empty and inactive labels are skipped because they have nothing to draw. The atLeast check
      // at the end keeps the test from passing when every label was skipped.
      if (label->text().empty() || !label->isActiveAndEnabled()) continue;
      ++shown;
      EXPECT_GT(TextPixels(*label), 20) << "\"" << label->text() << "\" drew nothing";
    }
    EXPECT_GE(shown, atLeast);
  }

  std::unique_ptr<SdlBackend> backend_;
  std::unique_ptr<World> world_;
  // Points into world_, so it is valid only until TearDown resets the world.
  SceneObject* game_ = nullptr;
  test::RecordingTableCommands commands_;
};

TEST_F(OverlayScreenshotTest, CommandDialogShowsItsMenuAndTheChowPicturesFaceUp) {
  ComDialog& dialog =
      ComDialogContent::Build(*world_, *game_, commands_, CardTemplateBuilder::kCardObjPath);
  dialog.Show(true, true, false, false, true);
  Frames();
  for (const Button* b : dialog.actionButtons()) {
    EXPECT_GT(CoveredAround(b->object(), 10, 6), 20) << b->object().name() << " is not drawn";
  }
  ExpectTextsDrawn(dialog.object(), 5);
  Keep("command-menu");
  // 4, 6 and 6, 7 each make a run of three with the 5 passed below. The last two entries are 0,
  // yet the loop expects all six pictures to be drawn.
  const std::uint8_t eat[] = {4, 6, 6, 7, 0, 0};
  dialog.Show(eat, 5, 2);
  Frames();
  Keep("command-chow");
  for (int i = 0; i < 6; ++i) {
    EXPECT_GT(CoveredAround(dialog.eatCards()[i]->object(), 8, 8), 30) << "chow picture " << i;
  }
}

TEST_F(OverlayScreenshotTest, ReadyBoxShowsItsRowOfCards) {
  TingBox& box = TingBoxContent::Build(*world_, *game_, CardTemplateBuilder::kCardObjPath);
  // Only the first four entries are set and the language zeroes the other twelve. The 4 passed to
  // Show matches the four cards checked below.
  const std::uint8_t waits[16] = {3, 6, 9, 31};
  box.Show(4, waits);
  Frames();
  Keep("ready-box");
  for (int i = 0; i < 4; ++i) {
    EXPECT_GT(CoveredAround(box.cards()[i]->object(), 8, 8), 30) << "card " << i;
  }
  ExpectTextsDrawn(box.object(), 1);
}

TEST_F(OverlayScreenshotTest, DondenButtonAndExchangeAnimation) {
  DondenBtn& button = DondenBtnContent::Build(*world_, *game_, commands_);
  button.Show();
  auto ani = DondenAniContent::Build(*world_, *game_, CardTemplateBuilder::kCardObjPath);
  ASSERT_TRUE(ani.ok()) << ani.error();
  (*ani)->Show();
  Frames(4);
  Keep("donden");
  EXPECT_GT(CoveredAround(button.object(), 20, 10), 50);
  ExpectTextsDrawn(button.object(), 1);
  // Its face is not dimmed by the animation's panel: the face is a strong red.
  const SDL_Point at = Screen(button.object().position());
  // The animation was shown after the button, so a panel drawn over the button would darken this
  // point, 30 pixels left of its centre.
  EXPECT_GT(PixelAt(at.x - 30, at.y).r, 150);
  EXPECT_GT(CoveredAround((*ani)->object(), 200, 150), 1000) << "the panel and the rows of backs";
}

TEST_F(OverlayScreenshotTest, ResultWordAndTally) {
  EndText& word = EndTextContent::Build(*world_, *game_);
  word.Show(END_TEXT::ZM, 0);
  // Two seconds of world time; reading earlier could catch the word away from its final place.
  Frames(120);  // the word flies in
  Keep("result-word");
  ExpectTextsDrawn(word.object(), 1);

  AccEndDialog& tally = AccEndDialogContent::Build(*world_, *game_, commands_);
  EndMJ13Data record;
  record.HuPlayerID = 0;
  // Matches the two entries filled in HUStringID and HUTi below; keep the three in step.
  record.HuCount = 2;
  record.HUStringID[0] = 1;
  record.HUTi[0] = 1;
  record.HUStringID[1] = 2;
  record.HUTi[1] = 2;
  tally.Init(record);
  tally.Show(false);
  Frames(240);  // the lines, the total and the coins
  Keep("tally");
  EXPECT_GT(CoveredAround(tally.object(), 200, 150), 1000) << "the panel";
  ExpectTextsDrawn(tally.object(), 3);
}

TEST_F(OverlayScreenshotTest, MagicBoxSpinsItsReels) {
  MagicBox& box = MagicBoxContent::Build(*world_, *game_, CardTemplateBuilder::kCardObjPath);
  std::array<bool, MagicBox::kListSize> offered{};
  offered.fill(true);
  box.Show(offered);
  Frames(30);
  Keep("magic");
  EXPECT_GT(CoveredAround(box.object(), 150, 80), 500) << "the panel";
  ExpectTextsDrawn(box.object(), 2);
}

TEST_F(OverlayScreenshotTest, LastOpportunityShowsItsTenFaceDownPlaces) {
  LastOpportunity& draw =
      LastOpportunityContent::Build(*world_, *game_, CardTemplateBuilder::kCardObjPath);
  const std::uint8_t list[10] = {5, 15, 25, 31, 32, 33, 34, 35, 36, 37};
  draw.Show(list, 5, 10.0f);
  Frames();
  std::vector<CardObj*> places;
  draw.object().GetComponentsInChildren<CardObj>(places);
  // Fatal, because the loop indexes ten places without checking. The search covers the whole
  // subtree and may find more cards, of which the first ten are checked.
  ASSERT_GE(places.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_GT(CoveredAround(places[i]->object(), 8, 8), 30) << "place " << i;
  }
  Keep("last-opportunity");
}

}  // namespace
}  // namespace mj

/*
 * Drives a TingBox in a headless world at a fixed 0.03 s a frame and checks what it shows, for how
 * long and how it goes away. Show takes a count and a list, fills a row from sixteen cards built
 * beforehand, fits the panel to it and starts the hold; frames then carry the box from holding
 * through fading to hidden. Time passes only through the runner's steps, so the tests count frames
 * to stop just before a change and then on it. The player state in GameDataManager is static, so
 * the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/GameDataManager.h"
#include "engine/Image.h"
#include "engine/Renderer.h"
#include "engine/SceneObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardTemplateBuilder.h"
#include "table/overlays/TingBox.h"
#include "table/overlays/TingBoxContent.h"

namespace mj {
namespace {

constexpr const char* kCardTemplate = CardTemplateBuilder::kCardObjPath;
constexpr Color kBlueTint{0.2f, 0.3f, 0.9f, 1.0f};
// 1.4 s of holding ends on the 47th frame (1.41 s); a fade step takes 4 frames (0.12 s).
constexpr float kFrame = 0.03f;
constexpr int kHoldFrames = 47;
constexpr int kFadeFrames = 4;

// The values skip 10, so the last index, 15, holds 17 and not 16.
constexpr std::array<std::uint8_t, 16> kSixteen{1, 2,  3,  4,  5,  6,  7,  8,
                                                9, 11, 12, 13, 14, 15, 16, 17};

// The sprite name without its "card/face/" prefix, so "card/face/wan1" gives "wan1". A card with
// no picture, or a picture with no "face" child, counts as lying on its back.
std::string FaceOf(const CardObj& card) {
  const SceneObject* face = card.picture() != nullptr ? card.picture()->FindChild("face") : nullptr;
  return face != nullptr ? face->GetComponent<SpriteRenderer>()->sprite().substr(
                               std::string("card/face/").size())
                         : std::string("back");
}

// The alpha every sprite of the card's picture is drawn with, or -1 when they differ.
float AlphaOf(const CardObj& card) {
  // The card must have a picture with at least one renderer: unlike FaceOf, nothing here allows
  // for a missing one. The alphas are compared exactly, so parts that differ by a rounding error
  // also give -1.
  std::vector<Renderer*> parts;
  card.picture()->GetComponentsInChildren(parts, true);
  float a = parts.front()->color().a;
  for (const Renderer* r : parts) {
    if (r->color().a != a) {
      return -1.0f;
    }
  }
  return a;
}

class TingBoxTest : public ::testing::Test {
 protected:
  TingBoxTest() {
    // The tint is set after the reset, which would overwrite it, and before Build, so that the
    // cards can take it up when they are made.
    GameDataManager::ResetToStartValues();
    GameDataManager::m_CardColor = kBlueTint;
    CardTemplateBuilder::RegisterAll(world.resources());
    table = &world.CreateObject("Game");
    box = &TingBoxContent::Build(world, *table, kCardTemplate);
    run.Step(kFrame);
  }
  ~TingBoxTest() override { GameDataManager::ResetToStartValues(); }

  bool Open() const { return box->object().activeSelf(); }
  std::vector<std::string> ShownFaces() const {
    std::vector<std::string> out;
    for (const CardObj* card : box->cards()) {
      // Asks for activity in the whole hierarchy, so a closed box shows no faces even if some of
      // its cards are switched on themselves.
      if (card->object().activeInHierarchy()) {
        out.push_back(FaceOf(*card));
      }
    }
    return out;
  }
  const Image& Panel() const { return *box->object().GetComponent<Image>(); }
  const TextLabel& Message() const { return *box->message()->GetComponent<TextLabel>(); }
  // The dark strip under the message's words.
  const Image& Strip() const { return *box->message()->GetComponent<Image>(); }

  // Declared before world, which binds to run.world(): members are initialised in the order they
  // are declared.
  HeadlessRunner run;
  World& world = run.world();
  SceneObject* table = nullptr;
  TingBox* box = nullptr;
};

// The whole row exists before the first Show, after the one frame run by the fixture, though the
// box is still inactive.
TEST_F(TingBoxTest, StartsHiddenWithSixteenLyingCards) {
  EXPECT_FALSE(Open());
  EXPECT_EQ(box->state(), TingBox::kHidden);
  ASSERT_EQ(box->cards().size(), 16u);
  for (const CardObj* card : box->cards()) {
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->object().parent(), &box->object());
    EXPECT_EQ(card->object().localScale(), Vector3(70, 60, 1));
    EXPECT_EQ(card->getPosture(), CARD_POSTURE::INVERTED);
    EXPECT_EQ(card->color(), kBlueTint);
    EXPECT_EQ(card->sortOrder(), 2);
    EXPECT_FALSE(card->object().activeSelf());
  }
}

// The width is 70 for the first card plus 50 for each further one: 16 cards give 70 + 15 * 50 =
// 820. The first card stands 25 to the left for each further card, so 16 cards start at -375 and 3
// at -50.
TEST_F(TingBoxTest, PanelFitsTheRowAndTheRowIsCentred) {
  struct Case {
    std::uint8_t cnt;
    float width;
    float firstX;
    float lastX;
  };
  for (const Case& c : {Case{1, 70.0f, 0.0f, 0.0f}, Case{16, 820.0f, -375.0f, 375.0f},
                        Case{3, 170.0f, -50.0f, 50.0f}}) {
    box->Show(c.cnt, kSixteen);
    run.Step(kFrame);
    EXPECT_TRUE(Open());
    EXPECT_EQ(Panel().size(), Vector2(c.width, 80.0f)) << int{c.cnt};
    const std::vector<std::string> faces = ShownFaces();
    ASSERT_EQ(faces.size(), c.cnt);
    EXPECT_EQ(faces.front(), "wan1");
    EXPECT_EQ(box->cards()[0]->object().localPosition(), Vector3(c.firstX, 0, -500));
    EXPECT_EQ(box->cards()[c.cnt - 1u]->object().localPosition(), Vector3(c.lastX, 0, -500));
    for (std::size_t i = 1; i < c.cnt; ++i) {
      EXPECT_FLOAT_EQ(box->cards()[i]->object().localPosition().x -
                          box->cards()[i - 1]->object().localPosition().x,
                      50.0f);
    }
  }
  EXPECT_EQ(ShownFaces().back(), "wan3");
  // The last case showed three cards, yet card 15 still holds the 17 it got from the sixteen-card
  // case: a card left out of a shorter row is hidden, not cleared.
  EXPECT_EQ(box->cards()[15]->GetCard(), 17);
  EXPECT_EQ(FaceOf(*box->cards()[15]), "tong7");
  EXPECT_TRUE(run.backend().ShowsText(TingBoxContent::kMessage));
  EXPECT_EQ(Message().color(), TingBox::kMessageColor);
}

// A count of 0 or above 16 is turned away whole: the state, the cards, the panel and the running
// hold all stay. The 17 is not cut down to the sixteen values in the list.
TEST_F(TingBoxTest, NoCardsOrTooManyLeaveTheBoxAsItWas) {
  box->Show(0, kSixteen);
  box->Show(17, kSixteen);
  EXPECT_FALSE(Open());
  EXPECT_EQ(box->state(), TingBox::kHidden);

  const std::uint8_t two[] = {31, 32};
  box->Show(2, two);
  run.Steps(10, kFrame);
  box->Show(0, kSixteen);
  box->Show(17, kSixteen);
  EXPECT_EQ(box->state(), TingBox::kHolding);
  EXPECT_EQ(ShownFaces(), (std::vector<std::string>{"dong", "nan"}));
  EXPECT_EQ(Panel().size().x, 120.0f);
  // The hold was not restarted: it ends as it would have.
  run.Steps(kHoldFrames - 11, kFrame);
  // 10 frames before the ignored calls and 36 after them make 46, one short of the hold's end.
  EXPECT_EQ(box->state(), TingBox::kHolding);
  run.Step(kFrame);
  EXPECT_EQ(box->state(), TingBox::kFading);
}

TEST_F(TingBoxTest, HoldsThenFadesInTwentyStepsAndHides) {
  const std::uint8_t list[] = {21, 24, 27};
  // Taken before Show, so the comparisons below also prove that Show leaves the strip's own colour
  // alone.
  const Color stripColor = Strip().color();
  box->Show(3, list);
  EXPECT_EQ(Strip().color(), stripColor);
  run.Steps(kHoldFrames - 1, kFrame);
  EXPECT_EQ(box->state(), TingBox::kHolding);
  EXPECT_EQ(box->panelColor(), Color::White());
  run.Step(kFrame);
  ASSERT_EQ(box->state(), TingBox::kFading);

  for (int step = 1; step <= 19; ++step) {
    // The alpha falls in jumps, not smoothly: for three frames it keeps the value of the step
    // before, and on the fourth it drops by 0.05.
    run.Steps(kFadeFrames - 1, kFrame);
    EXPECT_NEAR(box->panelColor().a, 1.0f - 0.05f * static_cast<float>(step - 1), 1e-5f) << step;
    run.Step(kFrame);
    const float a = box->panelColor().a;
    EXPECT_NEAR(a, 1.0f - 0.05f * static_cast<float>(step), 1e-5f) << step;
    ASSERT_TRUE(Open()) << step;
    EXPECT_EQ(Panel().color(), Color::White().WithAlpha(a)) << step;
    EXPECT_EQ(Message().color(), TingBox::kMessageColor.WithAlpha(box->messageColor().a)) << step;
    EXPECT_NEAR(box->messageColor().a, a, 1e-5f) << step;
    // The strip keeps its dark colour and fades with the words, not showing on its own.
    EXPECT_EQ(Strip().color().WithAlpha(1.0f), stripColor) << step;
    EXPECT_NEAR(Strip().color().a, a, 1e-5f) << step;
    // Goes through all sixteen cards, the thirteen hidden ones included: each follows the panel's
    // alpha exactly.
    for (const CardObj* card : box->cards()) {
      EXPECT_EQ(AlphaOf(*card), a) << step;
    }
  }
  // The 20th step takes the alpha just below 0: it hides rather than draws.
  run.Steps(kFadeFrames - 1, kFrame);
  EXPECT_TRUE(Open());
  run.Step(kFrame);
  EXPECT_FALSE(Open());
  EXPECT_EQ(box->state(), TingBox::kHidden);
  // The box's own alpha has gone below 0, but the panel image keeps the last one drawn, about 0.05
  // from step 19, so no negative alpha reaches the renderer.
  EXPECT_LT(box->panelColor().a, 0.0f);
  EXPECT_GT(Panel().color().a, 0.0f);
  run.Steps(20, kFrame);
  EXPECT_TRUE(run.backend().Texts().empty());
  EXPECT_TRUE(run.backend().Sprites().empty());
}

TEST_F(TingBoxTest, ShowWhileFadingRestartsWithTheNewCardsAtFullOpacity) {
  const std::uint8_t five[] = {1, 2, 3, 4, 5};
  box->Show(5, five);
  // 47 + 12 frames reach the third fade step, where the alpha is about 0.85.
  run.Steps(kHoldFrames + 3 * kFadeFrames, kFrame);
  ASSERT_EQ(box->state(), TingBox::kFading);
  ASSERT_LT(box->panelColor().a, 0.9f);

  // The zeros lie beyond the count of 2, so they must not turn up as cards.
  const std::uint8_t two[] = {35, 36, 0, 0};
  box->Show(2, two);
  // No frame runs between Show and these checks: the call itself has to undo the fade on the
  // panel, the words, the strip and the cards.
  EXPECT_EQ(box->state(), TingBox::kHolding);
  EXPECT_EQ(box->panelColor(), Color::White());
  EXPECT_EQ(Panel().color(), Color::White());
  EXPECT_EQ(Message().color(), TingBox::kMessageColor);
  EXPECT_EQ(Strip().color().a, 1.0f);
  EXPECT_EQ(Panel().size().x, 120.0f);
  EXPECT_EQ(ShownFaces(), (std::vector<std::string>{"zhong", "fa"}));
  EXPECT_EQ(box->cards()[0]->object().localPosition().x, -25.0f);
  EXPECT_EQ(AlphaOf(*box->cards()[0]), 1.0f);
  EXPECT_EQ(AlphaOf(*box->cards()[1]), 1.0f);
  // Cards 2 to 4 were on show in the row of five and have to be switched off.
  for (std::size_t i = 2; i < 5; ++i) {
    EXPECT_FALSE(box->cards()[i]->object().activeSelf()) << i;
  }
  // A whole hold again.
  run.Steps(kHoldFrames - 1, kFrame);
  EXPECT_EQ(box->state(), TingBox::kHolding);
  run.Step(kFrame);
  EXPECT_EQ(box->state(), TingBox::kFading);
}

TEST_F(TingBoxTest, ShortListShowsOnlyTheCardsItHolds) {
  const std::uint8_t three[] = {33, 34, 37};
  // The count is in range but the list has three values, so three cards are shown and the panel is
  // 70 + 2 * 50 = 170 wide.
  box->Show(16, three);
  EXPECT_EQ(ShownFaces(), (std::vector<std::string>{"xi", "bei", "bai"}));
  EXPECT_EQ(Panel().size().x, 170.0f);
  // With an empty list nothing is left to show, so the call is ignored like a count of 0 and the
  // three cards stay.
  box->Show(4, std::span<const std::uint8_t>{});
  EXPECT_EQ(ShownFaces().size(), 3u);
}

TEST_F(TingBoxTest, OpenedUnderAHiddenTableShowsOnceTheTableShows) {
  SceneObject& hidden = world.CreateObject("HiddenTable");
  hidden.SetActive(false);
  TingBox& late = TingBoxContent::Build(world, hidden, kCardTemplate);
  const std::uint8_t one[] = {19};
  late.Show(1, one);
  // The table is switched on only after Show, with no frame between, so the row has to be ready as
  // soon as its parent becomes active.
  hidden.SetActive(true);
  EXPECT_TRUE(late.object().activeInHierarchy());
  ASSERT_NE(late.cards()[0], nullptr);
  EXPECT_TRUE(late.cards()[0]->object().activeInHierarchy());
  EXPECT_EQ(FaceOf(*late.cards()[0]), "tong9");
  run.Steps(kHoldFrames, kFrame);
  EXPECT_EQ(late.state(), TingBox::kFading);
}

}  // namespace
}  // namespace mj

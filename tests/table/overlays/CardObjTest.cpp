/*
 * Checks how a card turns a code and a posture into a picture: first the path lookup alone, then
 * the templates behind the paths, then the live picture on a card in a headless world. A card
 * keeps its code, tint, sort order and posture apart from the picture, which is a child object
 * replaced on each draw. Most tests therefore draw, change one of these and look at the child
 * sprites. Replaced pictures are hidden immediately but destroyed only when the frame ends, so
 * tests that count children step the runner first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "engine/SceneObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardTemplateBuilder.h"

namespace mj {
namespace {

constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

std::string SpriteOf(const SceneObject& picture, std::string_view child) {
  const SceneObject* c = picture.FindChild(child);
  const auto* sprite = c != nullptr ? c->GetComponent<SpriteRenderer>() : nullptr;
  return sprite != nullptr ? sprite->sprite() : std::string("<none>");
}

// The child must exist and carry a renderer; unlike SpriteOf, nothing is checked here.
Color ColorOf(const SceneObject& picture, std::string_view child) {
  return picture.FindChild(child)->GetComponent<SpriteRenderer>()->color();
}

class CardObjTest : public ::testing::Test {
 protected:
  CardObjTest() {
    // Templates are registered before anything is drawn, because the pictures are loaded from this
    // world's resources.
    CardTemplateBuilder::RegisterAll(world.resources());
    card = &world.CreateObject("card").AddComponent<CardObj>();
  }

  HeadlessRunner run;
  World& world = run.world();
  CardObj* card = nullptr;
};

// The code is an int so that a failure message prints a number; a std::uint8_t would be streamed
// as a character. An empty path means that there is no picture.
struct PathCase {
  CARD_POSTURE posture;
  int code;
  std::optional<std::string> path;
};

TEST(CardObjPath, FollowsTheCardTable) {
  // The tens digit picks the suit and the units digit the rank, so 17 gives Tong 7 and 27 gives
  // Suo 7, while 31 to 37 are named singly. The empty cases cover the gaps at 10, 20 and 30, codes
  // past 37, and postures outside the enum on both sides.
  const PathCase cases[] = {
      {CARD_POSTURE::STAND, 0, "Prefabs/Card/StandBackCard"},
      {CARD_POSTURE::INVERTED, 0, "Prefabs/Card/InvertedBackCard"},
      {CARD_POSTURE::HORIZONTAL, 0, "Prefabs/Card/HorizontalBackCard"},
      {CARD_POSTURE::STAND, 5, "Prefabs/Card/WanStandCard5"},
      {CARD_POSTURE::INVERTED, 1, "Prefabs/Card/WanFallCard1"},
      {CARD_POSTURE::INVERTED, 17, "Prefabs/Card/TongFallCard7"},
      {CARD_POSTURE::STAND, 19, "Prefabs/Card/TongStandCard9"},
      {CARD_POSTURE::HORIZONTAL, 27, "Prefabs/Card/SuoHorizontalCard7"},
      {CARD_POSTURE::STAND, 31, "Prefabs/Card/DongStandCard"},
      {CARD_POSTURE::INVERTED, 32, "Prefabs/Card/NanFallCard"},
      {CARD_POSTURE::HORIZONTAL, 33, "Prefabs/Card/XiHorizontalCard"},
      {CARD_POSTURE::STAND, 34, "Prefabs/Card/BeiStandCard"},
      {CARD_POSTURE::INVERTED, 35, "Prefabs/Card/ZhongFallCard"},
      {CARD_POSTURE::HORIZONTAL, 36, "Prefabs/Card/FaHorizontalCard"},
      {CARD_POSTURE::STAND, 37, "Prefabs/Card/BaiStandCard"},
      {CARD_POSTURE::STAND, 10, std::nullopt},
      {CARD_POSTURE::INVERTED, 20, std::nullopt},
      {CARD_POSTURE::HORIZONTAL, 30, std::nullopt},
      {CARD_POSTURE::STAND, 38, std::nullopt},
      {CARD_POSTURE::STAND, 255, std::nullopt},
      {static_cast<CARD_POSTURE>(3), 5, std::nullopt},
      {static_cast<CARD_POSTURE>(-1), 0, std::nullopt},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(CardObj::PicturePath(c.posture, static_cast<std::uint8_t>(c.code)), c.path)
        << "posture " << static_cast<int>(c.posture) << " code " << c.code;
  }
}

TEST_F(CardObjTest, EveryPathHasATemplateWithATintedChild) {
  std::set<std::string> paths;
  for (int p = 0; p < 3; ++p) {
    // An int counter is needed to cover all 256 codes: a std::uint8_t would wrap to 0 after 255
    // and the loop would never end.
    for (int code = 0; code < 256; ++code) {
      const auto path = CardObj::PicturePath(static_cast<CARD_POSTURE>(p), code);
      if (!path) {
        continue;
      }
      paths.insert(*path);
      const SceneObject* picture = world.resources().Load(*path);
      ASSERT_NE(picture, nullptr) << *path;
      ASSERT_NE(picture->FindChild("color"), nullptr) << *path;
      for (const auto& child : picture->children()) {
        EXPECT_NE(child->GetComponent<SpriteRenderer>(), nullptr) << *path << "/" << child->name();
      }
      // Faces carry their motif; backs do not.
      EXPECT_EQ(SpriteOf(*picture, "face"),
                code == 0 ? "<none>" : CardTemplateBuilder::FaceSprite(code))
          << *path;
    }
  }
  // Each posture has one back, 27 suited faces and 7 others, which makes 35. The set drops
  // duplicates, so 105 entries also prove that no two codes share a picture within a posture or
  // across postures.
  EXPECT_EQ(paths.size(), 3u * 35u);
}

TEST_F(CardObjTest, ShowsThePictureOfCodeAndPosture) {
  card->SetCard(CARD_POSTURE::HORIZONTAL, 27);
  SceneObject* picture = card->picture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->parent(), &card->object());
  // The picture sits on the card's origin at unit scale, so moving or scaling the card object is
  // enough to place it.
  EXPECT_EQ(picture->localPosition(), Vector3::Zero());
  EXPECT_EQ(picture->localScale(), Vector3::One());
  EXPECT_EQ(SpriteOf(*picture, "face"), "card/face/suo7");
  EXPECT_EQ(SpriteOf(*picture, "color"), "card/horizontal/color");
  EXPECT_EQ(card->getPosture(), CARD_POSTURE::HORIZONTAL);
  // SetCard draws without remembering the code.
  EXPECT_EQ(card->GetCard(), 0);

  card->SetCard(CARD_POSTURE::INVERTED, 0);
  ASSERT_NE(card->picture(), nullptr);
  EXPECT_EQ(SpriteOf(*card->picture(), "color"), "card/fall/back");
  EXPECT_EQ(SpriteOf(*card->picture(), "face"), "<none>");

  // The replaced picture is hidden at once and gone at the end of the frame.
  EXPECT_FALSE(picture->activeSelf());
  // The old pointer may be read only up to this point; the step destroys its object and leaves the
  // new picture as the sole child.
  run.Step();
  ASSERT_EQ(card->object().childCount(), 1u);
  EXPECT_EQ(&card->object().GetChild(0), card->picture());
}

TEST_F(CardObjTest, CodeWithoutPictureShowsNothingAndKeepsTheCode) {
  card->SetCardValue(5);
  card->SetCard(CARD_POSTURE::STAND, card->GetCard());
  ASSERT_NE(card->picture(), nullptr);

  // Code 10 has no picture, so the old one is removed and nothing takes its place. The code drawn
  // here does not overwrite the remembered 5.
  card->SetCard(CARD_POSTURE::STAND, 10);
  EXPECT_EQ(card->picture(), nullptr);
  EXPECT_EQ(card->GetCard(), 5);
  run.Step();
  EXPECT_EQ(card->object().childCount(), 0u);
  EXPECT_TRUE(run.backend().Sprites().empty());

  // Remembering a code alone changes nothing on screen.
  card->SetCard(CARD_POSTURE::STAND);
  SceneObject* shown = card->picture();
  card->SetCardValue(22);
  // The same pointer means that no redraw took place: the card still shows wan5 although it now
  // remembers 22.
  EXPECT_EQ(card->picture(), shown);
  EXPECT_EQ(SpriteOf(*shown, "face"), "card/face/wan5");
  EXPECT_EQ(card->GetCard(), 22);
}

TEST_F(CardObjTest, TintAndOrderSurviveAChangeOfCard) {
  card->SetCard(CARD_POSTURE::STAND, 5);
  EXPECT_EQ(ColorOf(*card->picture(), "color"), CardObj::kDefaultColor);
  card->SetColor(kRed);
  card->SetSortOrder(7);
  EXPECT_EQ(ColorOf(*card->picture(), "color"), kRed);

  // Drawing builds a new picture from an untinted template, so the card has to apply its stored
  // tint and order again.
  card->SetCard(CARD_POSTURE::INVERTED, 33);
  const SceneObject& picture = *card->picture();
  EXPECT_EQ(ColorOf(picture, "color"), kRed);
  // Only the "color" part is tinted.
  EXPECT_EQ(ColorOf(picture, "body"), Color::White());
  EXPECT_EQ(ColorOf(picture, "face"), Color::White());
  for (const auto& child : picture.children()) {
    EXPECT_EQ(child->GetComponent<SpriteRenderer>()->sortingOrder(), 7) << child->name();
  }
}

TEST_F(CardObjTest, TintAndOrderSetBeforeAnyPictureApplyToTheFirst) {
  // There is no child to colour yet, so both values have to be stored on the card until the first
  // draw.
  card->SetColor(kRed);
  card->SetSortOrder(2);
  card->SetCard(CARD_POSTURE::HORIZONTAL, 0);
  EXPECT_EQ(ColorOf(*card->picture(), "color"), kRed);
  EXPECT_EQ(card->picture()->FindChild("body")->GetComponent<SpriteRenderer>()->sortingOrder(), 2);
}

TEST_F(CardObjTest, AlphaFadesEverySpriteButKeepsTheTint) {
  card->SetColor(kRed);
  card->SetCard(CARD_POSTURE::STAND, 12);
  card->SetAlpha(0.25f);
  // Alpha reaches all three parts, but on the tinted part it replaces only the alpha of red and
  // leaves its hue.
  EXPECT_EQ(ColorOf(*card->picture(), "color"), kRed.WithAlpha(0.25f));
  EXPECT_EQ(ColorOf(*card->picture(), "body"), Color::White().WithAlpha(0.25f));
  EXPECT_EQ(ColorOf(*card->picture(), "face"), Color::White().WithAlpha(0.25f));
  // The stored tint keeps its own alpha of 1, so a fade does not leak into the value that callers
  // read back.
  EXPECT_EQ(card->color(), kRed);
}

TEST_F(CardObjTest, ACopyOfACardOwnsItsOwnPicture) {
  card->SetColor(kRed);
  card->SetCardValue(9);
  card->SetCard(CARD_POSTURE::STAND, 9);
  SceneObject& copyObject = world.Instantiate(card->object());
  auto* copy = copyObject.GetComponent<CardObj>();
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->picture(), nullptr);
  // The clone's picture pointer has to lead to its own child. A pointer copied as it stands would
  // still refer to the original's picture.
  EXPECT_EQ(copy->picture()->parent(), &copyObject);
  EXPECT_EQ(copy->GetCard(), 9);

  // Redrawing the copy leaves the original's picture alone.
  SceneObject* original = card->picture();
  // Drawing hides the card's previous picture, so with a shared pointer this call would blank the
  // original; the checks below would catch that.
  copy->SetCard(CARD_POSTURE::INVERTED, 0);
  EXPECT_EQ(card->picture(), original);
  EXPECT_TRUE(original->activeSelf());
  EXPECT_EQ(ColorOf(*copy->picture(), "color"), kRed);
}

}  // namespace
}  // namespace mj

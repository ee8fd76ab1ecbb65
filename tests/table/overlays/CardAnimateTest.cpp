/*
 * Steps CardAnimate by hand with chosen time deltas and reads the outcome from real CardObj
 * instances in a headless world. The fixture builds two hidden hands and a row of backs, and the
 * tests pass these lists to the animator on each update. State lives in the animator between
 * calls, so a Start call must come before the updates and the deltas add up across them. The click
 * counter stands in for the sound output and serves as a record of how many audible steps have
 * happened.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/SceneObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "table/overlays/CardAnimate.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardTemplateBuilder.h"
#include "table/overlays/ICardClickSound.h"

namespace mj {
namespace {

struct ClickCounter : ICardClickSound {
  void SoundCardClick() override { ++clicks; }
  int clicks = 0;
};

// A card without a picture and a picture without a "face" child both read as "back", so this
// helper alone can't tell an empty card from a face-down one.
std::string FaceOf(const CardObj& card) {
  const SceneObject* face = card.picture() != nullptr ? card.picture()->FindChild("face") : nullptr;
  return face != nullptr ? face->GetComponent<SpriteRenderer>()->sprite() : std::string("back");
}

// A table's hands and treasure row as the layout makes them: hidden hands, a row of backs.
class CardAnimateTest : public ::testing::Test {
 protected:
  CardAnimateTest() {
    CardTemplateBuilder::RegisterAll(world.resources());
    for (int i = 0; i < 13; ++i) {
      // The term i / 9 skips code 10, which has no picture: i = 8 gives 9, i = 9 gives 11 and i =
      // 12 gives 14.
      mine.push_back(MakeCard(static_cast<std::uint8_t>(i + 1 + (i / 9))));
      theirs.push_back(MakeCard(static_cast<std::uint8_t>(21 + i % 9)));
    }
    for (int i = 0; i < 10; ++i) {
      CardObj* c = MakeCard(0);
      c->object().SetActive(true);
      // Two groups of five share the same x positions, from 7.8 to 10.4.
      c->object().SetLocalPosition({7.8f + 0.65f * static_cast<float>(i % 5), 0.0f, 0.0f});
      row.push_back(c);
    }
  }

  CardObj* MakeCard(std::uint8_t code) {
    SceneObject& o = world.CreateObject("card");
    auto& card = o.AddComponent<CardObj>();
    // The real code is remembered while code 0 is drawn, so the card starts as a back and can be
    // turned up later without being told its code again.
    card.SetCardValue(code);
    card.SetCard(CARD_POSTURE::INVERTED, 0);
    o.SetActive(false);
    return &card;
  }

  bool Deal(float delta) { return ani.DealUpdate(mine, theirs, row, delta, sound); }

  // The runner must be declared before the world reference, because members are initialised in
  // declaration order.
  HeadlessRunner run;
  World& world = run.world();
  std::vector<CardObj*> mine;
  std::vector<CardObj*> theirs;
  std::vector<CardObj*> row;
  CardAnimate ani;
  ClickCounter sound;
};

TEST_F(CardAnimateTest, DealsThirteenPairsBeforeTheRowMoves) {
  ani.StartDeal();
  // A step fires only once its time is exceeded.
  EXPECT_FALSE(Deal(0.07f));
  EXPECT_EQ(ani.m_Dealid, 0);
  ani.StartDeal();

  // Each 0.071 passes the 0.07 limit and reveals one pair. The state is checked before the call,
  // so the thirteenth call is the one that moves on to ANI_RIGHT.
  for (int step = 0; step < 13; ++step) {
    ASSERT_EQ(ani.State, CardAnimate::ANI_DEAL) << step;
    EXPECT_FALSE(Deal(0.071f));
    EXPECT_TRUE(mine[step]->object().activeSelf()) << step;
    EXPECT_TRUE(theirs[step]->object().activeSelf()) << step;
    if (step < 12) {
      EXPECT_FALSE(mine[step + 1]->object().activeSelf()) << step;
    }
    EXPECT_EQ(row[0]->object().localPosition().x, 7.8f) << step;
  }
  EXPECT_EQ(sound.clicks, 13);
  EXPECT_EQ(ani.State, CardAnimate::ANI_RIGHT);

  EXPECT_FALSE(Deal(0.011f));
  EXPECT_FLOAT_EQ(row[0]->object().localPosition().x, 7.8f - 0.08f);
  // The whole row shifts by the same 0.08: the last card goes from 10.4 to 10.32.
  EXPECT_FLOAT_EQ(row[9]->object().localPosition().x, 7.8f + 0.65f * 4 - 0.08f);
}

TEST_F(CardAnimateTest, DealOpensClosesAndEndsOnce) {
  ani.StartDeal();
  int calls = 0;
  int finished = 0;
  bool opened = false;
  // The call cap turns an animation that never ends into a failed expectation instead of a hang.
  while (calls < 1000 && ani.State != CardAnimate::ANI_NONE) {
    const int before = ani.State;
    if (Deal(0.05f)) {
      ++finished;
    }
    ++calls;
    if (before == CardAnimate::ANI_OPEN && ani.State == CardAnimate::ANI_CLOSE) {
      opened = true;
      // This client's hand upright with its codes, the opponent's as upright backs.
      EXPECT_EQ(mine[0]->getPosture(), CARD_POSTURE::STAND);
      EXPECT_EQ(FaceOf(*mine[0]), "card/face/wan1");
      EXPECT_EQ(FaceOf(*mine[12]), "card/face/tong4");
      EXPECT_EQ(theirs[3]->getPosture(), CARD_POSTURE::STAND);
      EXPECT_EQ(FaceOf(*theirs[3]), "back");
      EXPECT_EQ(sound.clicks, 14);
    }
  }
  EXPECT_TRUE(opened);
  EXPECT_EQ(finished, 1);
  // Thirteen pairs, one opening and one closing make fifteen clicks.
  EXPECT_EQ(sound.clicks, 15);
  const float x = row[0]->object().localPosition().x;
  EXPECT_LT(x, 1.8f);
  // The row stops on the first step that takes it below 1.8, so it can overshoot by at most one
  // step of 0.08; the extra 0.001 allows for rounding.
  EXPECT_GE(x, 1.8f - 0.081f);
  for (const auto* list : {&mine, &theirs}) {
    for (const CardObj* card : *list) {
      EXPECT_EQ(card->getPosture(), CARD_POSTURE::INVERTED);
      EXPECT_EQ(FaceOf(*card), "back");
    }
  }
  // The codes stay remembered under the backs.
  EXPECT_EQ(mine[4]->GetCard(), 5);
  EXPECT_FALSE(Deal(10.0f));
}

TEST_F(CardAnimateTest, ReOpenShowsOnlyTheLyingCardsThenClosesAll) {
  for (CardObj* card : mine) {
    card->object().SetActive(true);
    card->SetCard(CARD_POSTURE::STAND);
  }
  mine[2]->SetCardValue(37);
  mine[2]->SetCard(CARD_POSTURE::INVERTED, 0);
  // Comparing this pointer later shows that a standing card is not even redrawn, which a
  // comparison of faces could not prove.
  SceneObject* untouched = mine[3]->picture();

  ani.StartReOpen();
  // Opening needs no elapsed time, so a delta of zero is enough.
  EXPECT_FALSE(ani.ReOpenUpdate(mine, 0.0f, sound));
  EXPECT_EQ(sound.clicks, 1);
  EXPECT_EQ(ani.State, CardAnimate::ANI_RECLOSE);
  EXPECT_EQ(FaceOf(*mine[2]), "card/face/bai");
  EXPECT_EQ(mine[3]->picture(), untouched);

  // Exactly 1.0 does not exceed the limit; the further 0.01 closes the cards. The 0.4 wait below
  // works the same way.
  EXPECT_FALSE(ani.ReOpenUpdate(mine, 1.0f, sound));
  EXPECT_EQ(ani.State, CardAnimate::ANI_RECLOSE);
  EXPECT_FALSE(ani.ReOpenUpdate(mine, 0.01f, sound));
  EXPECT_EQ(ani.State, CardAnimate::ANI_REOK);
  for (const CardObj* card : mine) {
    EXPECT_EQ(FaceOf(*card), "back");
  }
  EXPECT_FALSE(ani.ReOpenUpdate(mine, 0.4f, sound));
  EXPECT_TRUE(ani.ReOpenUpdate(mine, 0.01f, sound));
  EXPECT_FALSE(ani.ReOpenUpdate(mine, 1.0f, sound));
  EXPECT_EQ(sound.clicks, 2);
}

TEST_F(CardAnimateTest, ShortListsAndARepeatedDealDoNotReadPastTheEnd) {
  std::vector<CardObj*> few(mine.begin(), mine.begin() + 3);
  ani.StartDeal();
  int calls = 0;
  // The hand has three cards and the other lists are empty, yet the deal index still has to run to
  // 13 and the animation has to finish.
  while (!ani.DealUpdate(few, {}, {}, 0.5f, sound) && calls < 100) {
    ++calls;
  }
  EXPECT_LT(calls, 100);
  EXPECT_EQ(ani.m_Dealid, 13);

  // The same animator again: every slot index is already past the hand.
  ani.StartDeal();
  calls = 0;
  while (!Deal(0.5f) && calls < 1000) {
    ++calls;
  }
  EXPECT_LT(calls, 1000);
  EXPECT_EQ(ani.State, CardAnimate::ANI_NONE);
}

}  // namespace
}  // namespace mj

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>

#include "OverlayStage.h"
#include "app/GameDataManager.h"
#include "engine/BoxCollider2D.h"
#include "engine/SceneObject.h"
#include "engine/TextLabel.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/MagicBox.h"
#include "table/overlays/MagicBoxContent.h"

namespace mj {
namespace {

constexpr const char* kStop = "Sounds/magic1";

// The magic record's list offering the given card codes.
std::array<bool, 34> Offer(std::initializer_list<int> codes) {
  std::array<bool, 34> list{};
  for (int code : codes) {
    list[static_cast<std::size_t>(code / 10 * 9 + code % 10 - 1)] = true;
  }
  return list;
}

class MagicBoxTest : public OverlayStage {
 protected:
  MagicBox& Build() { return MagicBoxContent::Build(world, *canvas, kCardTemplate); }

  std::string Label() const { return box->kindLabel()->text(); }
  std::string Card() const { return Shows(box->magicCard()); }

  MagicBox* box = nullptr;
};

TEST_F(MagicBoxTest, BuildsAHiddenBoxWithABackFacedPicture) {
  GameDataManager::m_CardColor = {0.2f, 0.6f, 0.9f, 1.0f};
  box = &Build();
  EXPECT_FALSE(box->object().activeSelf());
  EXPECT_EQ(clipsLoaded, std::vector<std::string>{kStop});

  const CardObj& card = *box->magicCard();
  EXPECT_EQ(card.object().parent(), &box->object());
  EXPECT_EQ(card.object().localPosition(), Vector3(100.0f, -10.0f, -800.0f));
  EXPECT_EQ(card.object().localScale(), Vector3(80.0f, 80.0f, 1.0f));
  EXPECT_EQ(Card(), "StandBackCard");
  EXPECT_EQ(card.getPosture(), CARD_POSTURE::STAND);
  EXPECT_EQ(card.color(), GameDataManager::m_CardColor);
  EXPECT_EQ(card.sortOrder(), 2);
  for (const char* stop : {"200", "201"}) {
    EXPECT_NE(Target(stop).GetComponent<BoxCollider2D>(), nullptr) << stop;
  }

  box->Show(Offer({5}));
  run.Step(dt);
  EXPECT_TRUE(run.backend().ShowsText("萬"));
  box->Close();
  run.Step(dt);
  EXPECT_TRUE(run.backend().Texts().empty());
  EXPECT_TRUE(run.backend().Sprites().empty());
}

TEST_F(MagicBoxTest, OnlyDotsThreeAndSevenAlternateEverySevenTenths) {
  box = &Build();
  box->Show(Offer({13, 17}));
  EXPECT_EQ(box->status(), MagicBox::KIND);
  EXPECT_EQ(Label(), "筒");
  // The kind reel steps every 0.6 s but finds no other kind.
  for (int i = 0; i < 4; ++i) {
    run.Steps(FramesFor(0.6f), dt);
    EXPECT_EQ(Label(), "筒");
  }
  EXPECT_FALSE(box->isKindOK());

  Tap("200");
  EXPECT_TRUE(box->isKindOK());
  EXPECT_EQ(Card(), "TongStandCard3");
  EXPECT_EQ(Played(kStop), 1);

  const int step = FramesFor(0.7f);
  const char* expected[] = {"TongStandCard7", "TongStandCard3", "TongStandCard7"};
  for (const char* want : expected) {
    run.Steps(step - 1, dt);
    EXPECT_NE(Card(), want);
    run.Step(dt);
    EXPECT_EQ(Card(), want);
  }
  EXPECT_EQ(box->GetCardValue(), 17);

  // Stopped three frames after the last step: done 1.0 s after that step, not after the touch.
  run.Steps(2, dt);
  Tap("201");
  EXPECT_EQ(box->status(), MagicBox::OK);
  EXPECT_EQ(Played(kStop), 2);
  run.Steps(FramesFor(1.0f) - 4, dt);
  EXPECT_FALSE(box->isCardOK());
  run.Step(dt);
  EXPECT_TRUE(box->isCardOK());
  EXPECT_EQ(box->GetCardValue(), 17);
  EXPECT_EQ(Card(), "TongStandCard7");
}

TEST_F(MagicBoxTest, KindStopOnBambooShowsItsFirstCardAtOnce) {
  box = &Build();
  box->Show(Offer({1, 23, 28, 33}));
  EXPECT_EQ(Label(), "萬");
  run.Steps(FramesFor(0.6f), dt);
  EXPECT_EQ(Label(), "索");  // dots have nothing on offer
  run.Steps(FramesFor(0.6f), dt);
  EXPECT_EQ(Label(), "字");
  run.Steps(FramesFor(0.6f), dt);
  EXPECT_EQ(Label(), "萬");
  run.Steps(FramesFor(0.6f), dt);
  ASSERT_EQ(Label(), "索");

  Tap("200");
  EXPECT_EQ(box->status(), MagicBox::CARD);
  EXPECT_EQ(box->cardMaxID(), 9);
  EXPECT_EQ(Card(), "SuoStandCard3");
  EXPECT_EQ(box->GetCardValue(), 23);
  run.Steps(FramesFor(0.7f), dt);
  EXPECT_EQ(box->GetCardValue(), 28);
}

TEST_F(MagicBoxTest, OnlyHonoursCycleWithinTheSevenHonours) {
  box = &Build();
  box->Show(Offer({31, 34, 37}));
  EXPECT_EQ(Label(), "字");

  // The controller's time limit ends the kind reel.
  run.Steps(10, dt);
  box->KindEnd();
  EXPECT_EQ(box->status(), MagicBox::CARD);
  EXPECT_EQ(Played(kStop), 1);
  EXPECT_EQ(box->cardMaxID(), 7);
  EXPECT_EQ(Card(), "DongStandCard");

  const int expected[] = {34, 37, 31, 34};
  for (int want : expected) {
    run.Steps(FramesFor(0.7f), dt);
    EXPECT_EQ(box->GetCardValue(), want);
  }
  EXPECT_EQ(Card(), "BeiStandCard");
}

TEST_F(MagicBoxTest, KindEndAfterAStopChangesNothing) {
  box = &Build();
  box->Show(Offer({2, 4}));
  Tap("200");
  run.Steps(5, dt);
  box->KindEnd();
  EXPECT_EQ(Played(kStop), 1);
  // The card step keeps its time: it comes 0.7 s after the stop, not after KindEnd.
  run.Steps(FramesFor(0.7f) - 5, dt);
  EXPECT_EQ(box->GetCardValue(), 4);

  // Nor does a late one after the card is stopped bring the card reel back.
  Tap("201");
  box->KindEnd();
  EXPECT_EQ(box->status(), MagicBox::OK);
  run.Steps(FramesFor(1.0f), dt);
  box->KindEnd();
  EXPECT_TRUE(box->isCardOK());
  EXPECT_EQ(box->GetCardValue(), 4);
  EXPECT_EQ(Played(kStop), 2);

  // The next Show starts from the kind reel.
  box->Show(Offer({25}));
  EXPECT_EQ(box->status(), MagicBox::KIND);
  EXPECT_EQ(Label(), "索");
  Tap("200");
  EXPECT_EQ(box->GetCardValue(), 25);
}

TEST_F(MagicBoxTest, OnlyTheStopOfTheRunningReelCounts) {
  box = &Build();
  // A control in front of the kind stop whose name is not a number takes its touches.
  SceneObject& cover = box->object().CreateChild("cover");
  cover.SetLocalPosition({-100.0f, -110.0f, -900.0f});
  cover.AddComponent<BoxCollider2D>(Vector2{20.0f, 20.0f});
  box->Show(Offer({7, 8}));

  Tap("201");
  Tap("Panel");
  Tap("cover");
  EXPECT_EQ(box->status(), MagicBox::KIND);
  cover.SetActive(false);

  // Two fingers at once are no stop.
  const Vector2 at = run.ScreenPoint(Target("200").position().xy());
  run.backend().TouchBegin(0, at);
  run.backend().TouchBegin(1, at);
  run.Step(dt);
  run.backend().TouchEnd(0);
  run.backend().TouchEnd(1);
  run.Steps(2, dt);
  EXPECT_EQ(box->status(), MagicBox::KIND);
  EXPECT_EQ(Played(kStop), 0);

  Tap("200");
  Tap("200");
  EXPECT_EQ(box->status(), MagicBox::CARD);
  EXPECT_EQ(Played(kStop), 1);
}

TEST_F(MagicBoxTest, WithSoundOffNoClipIsLoadedOrPlayed) {
  GameDataManager::g_sound = 0;
  box = &Build();
  box->Show(Offer({12}));
  Tap("200");
  Tap("201");
  EXPECT_EQ(box->status(), MagicBox::OK);
  EXPECT_TRUE(clipsLoaded.empty());
  EXPECT_TRUE(run.backend().PlayedClips().empty());
}

TEST_F(MagicBoxTest, NothingOnOfferKeepsBothReelsStill) {
  box = &Build();
  box->Show(std::array<bool, 34>{});
  EXPECT_EQ(Label(), "萬");
  run.Steps(FramesFor(10.0f), dt);
  EXPECT_EQ(Label(), "萬");

  box->KindEnd();
  EXPECT_EQ(Card(), "WanStandCard1");
  const SceneObject* shown = box->magicCard()->picture();
  run.Steps(FramesFor(10.0f), dt);
  EXPECT_EQ(box->magicCard()->picture(), shown);
  // What the controller sends when its time is up.
  EXPECT_EQ(box->GetCardValue(), 1);

  // A short list offers what it holds and nothing past it.
  std::array<bool, 12> shortList{};
  shortList[11] = true;
  box->Show(shortList);
  EXPECT_EQ(Label(), "筒");
  box->KindEnd();
  EXPECT_EQ(box->GetCardValue(), 13);
}

}  // namespace
}  // namespace mj

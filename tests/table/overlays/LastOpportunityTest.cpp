/*
 * Plays the ten-card last draw through simulated touches and frame steps, checking what the places
 * show, which state the draw is in and when it reports that it is done. Each test builds the
 * overlay on the shared stage; Show then hands it ten codes, the index of the winning one and a
 * time limit. Touches and the later reveal take codes from the same sequence, so a picture tells
 * which code was used and, by its posture, whether the player or the draw turned it up. Tap itself
 * runs a frame, so the timing checks count taps as frames.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "OverlayStage.h"
#include "app/GameDataManager.h"
#include "engine/BoxCollider2D.h"
#include "engine/SceneObject.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/LastOpportunity.h"
#include "table/overlays/LastOpportunityContent.h"

namespace mj {
namespace {

using Codes = std::array<std::uint8_t, 10>;
// All codes differ, so a picture also tells the position in the sequence: 13 can only be the third
// code taken.
constexpr Codes kList{11, 12, 13, 14, 15, 16, 17, 18, 19, 21};
constexpr const char* kBack = "InvertedBackCard";

// The picture of code in posture, by name ("TongFallCard4").
std::string Picture(CARD_POSTURE posture, std::uint8_t code) {
  const std::string path = CardObj::PicturePath(posture, code).value_or("");
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is kept. A code
  // with no picture path therefore gives "".
  return path.substr(path.rfind('/') + 1);
}
std::string Upright(std::uint8_t code) { return Picture(CARD_POSTURE::STAND, code); }
std::string Lying(std::uint8_t code) { return Picture(CARD_POSTURE::INVERTED, code); }

class LastOpportunityTest : public OverlayStage {
 protected:
  // huno counts from 0: with 2 the third code taken wins, and from 3 upward the three allowed
  // touches cannot reach the win.
  void Open(std::uint8_t huno, const Codes& list = kList) {
    draw = &LastOpportunityContent::Build(world, *canvas, kCardTemplate);
    draw->Show(list, huno, 10.0f);
  }

  std::vector<std::string> Places() const {
    std::vector<std::string> shown;
    for (int p = 0; p < LastOpportunity::kPlaces; ++p) {
      shown.push_back(Shows(draw->place(p)));
    }
    return shown;
  }
  // Place p shows what, all others face down.
  static std::vector<std::string> Only(std::initializer_list<std::pair<int, std::string>> up) {
    std::vector<std::string> shown(LastOpportunity::kPlaces, kBack);
    for (const auto& [p, picture] : up) {
      shown[static_cast<std::size_t>(p)] = picture;
    }
    return shown;
  }

  LastOpportunity* draw = nullptr;
};

TEST_F(LastOpportunityTest, BuildsTenHiddenFaceDownPlacesUnderTheirTargets) {
  GameDataManager::m_CardColor = {0.3f, 0.7f, 0.2f, 1.0f};
  draw = &LastOpportunityContent::Build(world, *canvas, kCardTemplate);
  EXPECT_FALSE(draw->object().activeSelf());
  EXPECT_EQ(draw->place(10), nullptr);
  for (int i = 0; i < LastOpportunity::kPlaces; ++i) {
    const CardObj& card = *draw->place(i);
    // Centres the row on 0: place 0 lies at -315 and place 9 at -315 + 630 = 315.
    const float x = -315.0f + 70.0f * static_cast<float>(i);
    EXPECT_EQ(card.object().localPosition(), Vector3(x, -20.0f, -11.0f)) << i;
    EXPECT_EQ(card.object().localScale(), Vector3(80.0f, 80.0f, 1.0f));
    EXPECT_EQ(Shows(&card), kBack);
    EXPECT_EQ(card.GetCard(), 0);
    EXPECT_EQ(card.color(), GameDataManager::m_CardColor);
    EXPECT_EQ(card.sortOrder(), 2);
    const SceneObject& target = Target(std::to_string(100 + i));
    EXPECT_NE(target.GetComponent<BoxCollider2D>(), nullptr);
    EXPECT_EQ(target.position().xy(), card.object().position().xy());
  }
  run.Step(dt);
  EXPECT_TRUE(run.backend().Sprites().empty());
  draw->Show(kList, 0, 10.0f);
  run.Step(dt);
  EXPECT_FALSE(run.backend().Sprites().empty());
}

TEST_F(LastOpportunityTest, WinOnTheFirstTouchEndsTheDraw) {
  Open(0);
  Tap("104");
  EXPECT_EQ(draw->state(), LastOpportunity::SELECT_OK);
  Tap("105");
  EXPECT_EQ(Places(), Only({{4, Upright(11)}}));
  EXPECT_EQ(draw->selectID(), 1);

  // The wait counts from the frame after the winning touch. The ignored tap on 105 has used one of
  // its frames, so this stops one frame short of the full second.
  run.Steps(FramesFor(1.0f) - 2, dt);
  EXPECT_FALSE(draw->isOK());
  run.Step(dt);
  EXPECT_TRUE(draw->isOK());
  Tap("100");
  EXPECT_EQ(Places(), Only({{4, Upright(11)}}));
}

TEST_F(LastOpportunityTest, WinOnTheThirdTouchRevealsNothingElse) {
  Open(2);
  Tap("107");
  Tap("107");  // already face up: the sequence stays
  EXPECT_EQ(draw->selectID(), 1);
  Tap("100");
  EXPECT_EQ(draw->state(), LastOpportunity::SELECT);
  Tap("109");
  EXPECT_EQ(draw->state(), LastOpportunity::SELECT_OK);
  Tap("101");  // beyond the allowed count
  const auto shown = Only({{7, Upright(11)}, {0, Upright(12)}, {9, Upright(13)}});
  EXPECT_EQ(Places(), shown);

  run.Steps(FramesFor(1.0f) - 1, dt);
  EXPECT_TRUE(draw->isOK());
  EXPECT_EQ(Places(), shown);
}

TEST_F(LastOpportunityTest, ThreeTouchesWithoutAWinRevealTheRestASecondLater) {
  Open(5);
  Tap("102");
  Tap("105");
  Tap("108");
  EXPECT_EQ(draw->state(), LastOpportunity::ALLOPEN);
  Tap("100");
  const auto touched = Only({{2, Upright(11)}, {5, Upright(12)}, {8, Upright(13)}});
  EXPECT_EQ(Places(), touched);

  run.Steps(FramesFor(1.0f) - 2, dt);
  EXPECT_EQ(Places(), touched);
  run.Step(dt);
  EXPECT_EQ(draw->state(), LastOpportunity::SELECT_OK);
  // The seven untouched places take the remaining codes from left to right. Place 2 is already up,
  // so after 14 and 15 the next code, 16, goes to place 3.
  const std::vector<std::string> revealed{Lying(14),   Lying(15),   Upright(11), Lying(16),
                                          Lying(17),   Upright(12), Lying(18),   Lying(19),
                                          Upright(13), Lying(21)};
  EXPECT_EQ(Places(), revealed);

  // The reveal starts a second wait of full length before the draw counts as done.
  run.Steps(FramesFor(1.0f) - 1, dt);
  EXPECT_FALSE(draw->isOK());
  run.Step(dt);
  EXPECT_TRUE(draw->isOK());
}

// One round ended by the time limit: the targets touched beforehand and the picture then expected
// at each place, in place order.
struct TimeOutCase {
  const char* name;
  std::uint8_t huno;
  std::vector<std::string> taps;
  std::vector<std::string> shown;
};

TEST_F(LastOpportunityTest, TimeOutRevealsUpToTheWinOrEverything) {
  // A win within reach of three touches ends the reveal: huno 2 after one touch turns up 12 and
  // 13, then stops. huno 7 is out of reach, so every place is turned up.
  const TimeOutCase cases[] = {
      {"no touch, win on the second", 1, {}, Only({{0, Lying(11)}, {1, Lying(12)}})},
      {"one touch, win on the third",
       2,
       {"103"},
       Only({{3, Upright(11)}, {0, Lying(12)}, {1, Lying(13)}})},
      {"one touch, no win",
       7,
       {"105"},
       {Lying(12), Lying(13), Lying(14), Lying(15), Lying(16), Upright(11), Lying(17), Lying(18),
        Lying(19), Lying(21)}},
  };
  for (const TimeOutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.huno);
    for (const std::string& tap : c.taps) {
      Tap(tap);
    }
    const int taps = static_cast<int>(c.taps.size());
    // Each tap has already used one frame of the ten seconds, and a touch does not restart the
    // limit.
    run.Steps(FramesFor(10.0f) - taps - 1, dt);
    EXPECT_EQ(draw->state(), LastOpportunity::SELECT);
    run.Step(dt);
    EXPECT_EQ(draw->state(), LastOpportunity::SELECT_OK);
    EXPECT_EQ(Places(), c.shown);
    Tap("109");
    EXPECT_EQ(Places(), c.shown);
    run.Steps(FramesFor(1.0f) - 2, dt);
    EXPECT_FALSE(draw->isOK());
    run.Step(dt);
    EXPECT_TRUE(draw->isOK());
    // Targets are found by name below the canvas, so this draw must go before the next case builds
    // another set named 100 to 109.
    world.Destroy(draw->object());
    run.Step(dt);
  }
}

TEST_F(LastOpportunityTest, CodesRunOutAfterTheTenth) {
  // Turning up a 0 leaves a place face down, so more places wait than codes are left.
  Open(9, {0, 0, 0, 14, 15, 16, 17, 18, 19, 21});
  Tap("100");
  Tap("101");
  Tap("102");
  EXPECT_EQ(draw->state(), LastOpportunity::ALLOPEN);
  run.Steps(FramesFor(1.0f), dt);
  EXPECT_EQ(draw->state(), LastOpportunity::SELECT_OK);
  // The three zeros used up three codes, which leaves seven for ten waiting places: 0 to 6 are
  // filled, 7 to 9 stay face down.
  EXPECT_EQ(Places(), Only({{0, Lying(14)},
                            {1, Lying(15)},
                            {2, Lying(16)},
                            {3, Lying(17)},
                            {4, Lying(18)},
                            {5, Lying(19)},
                            {6, Lying(21)}}));
  EXPECT_EQ(draw->selectID(), 10);
}

}  // namespace
}  // namespace mj

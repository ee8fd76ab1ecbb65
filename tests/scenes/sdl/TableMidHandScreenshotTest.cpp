// The table in the middle of a hand, every card place in use, and its own dialogs over it.
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/SceneControls.h"
#include "net/NetService.h"
#include "rules/MJ13TwoClient.h"
#include "scenes/sdl/MidHandDeal.h"
#include "scenes/sdl/SceneShot.h"
#include "table/Game.h"
#include "table/GameContent.h"
#include "table/IDiscardSounds.h"
#include "table/TableLayout.h"
#include "table/overlays/CardAnimate.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardPosture.h"
#include "table/overlays/CardTemplateBuilder.h"
#include "table/overlays/ICardClickSound.h"

namespace mj {
namespace {

// Deals a fixed mid-hand position onto the real table and proves by pixel comparison that the
// cards in use are drawn. CardDrawn reads the area round a card, hides the card, steps a frame and
// reads again. SetUp builds the table, closes its dialogs and deals; the second test then opens
// the dialogs one at a time over that hand. The two players dealt from belong to the fixture,
// while the cards belong to the table's layout.
class TableMidHandScreenshotTest : public test::SceneShot {
 protected:
  void SetUp() override {
    test::SceneShot::SetUp();
    if (HasFatalFailure()) return;
    CardTemplateBuilder::RegisterAll(world_->resources());
    // Dialogs looks the surface up under this same name.
    game_ = &GameContent::Build(*world_, world_->CreateObject("Game"), ps_);
    Frames();
    for (SceneObject* d : Dialogs()) d->SetActive(false);
    DealMidHand(*game_->m_Layout);
    Frames();
  }
  // The table's dialogs by the names its scene exposes.
  std::vector<SceneObject*> Dialogs() const {
    std::vector<SceneObject*> dialogs;
    const SceneControls* controls = SceneControls::Of(*world_, "Game");
    for (const char* name : {"leaveDialog", "connectionError"}) {
      SceneObject* d = controls != nullptr ? controls->Control(name) : nullptr;
      EXPECT_NE(d, nullptr) << name;
      // Missing dialogs are reported and left out, so callers can use the result without null
      // tests.
      if (d != nullptr) dialogs.push_back(d);
    }
    return dialogs;
  }
  // Both hands, two melds each, a row and a half of discards each and three treasures turned.
  void DealMidHand(TableLayout& layout) {
    // Thirteen discards a side; the test below checks as many places.
    const std::uint8_t seas[] = {1, 11, 21, 31, 32, 33, 34, 35, 36, 37, 8, 18, 28};
    test::DealMidHand(layout, me_, opponent_, seas);
  }
  // The card changes the pixels round its centre: drawn with it and without it.
  bool CardDrawn(CardObj& card) {
    const SDL_Point c = Screen(card.object());
    const auto read = [&] {
      std::vector<test::Rgb> box;
      // A square of 21 by 21, 441 pixels, read in the same order both times so that equal indexes
      // mean the same pixel.
      for (int x = c.x - 10; x <= c.x + 10; ++x) {
        for (int y = c.y - 10; y <= c.y + 10; ++y) box.push_back(PixelAt(x, y));
      }
      return box;
    };
    const auto with = read();
    card.object().SetActive(false);
    // The step redraws without the card and also drops the stored picture; without it the second
    // read would return the old pixels.
    Frames(1);
    const auto without = read();
    // Put back so that the next card is measured on a full table.
    card.object().SetActive(true);
    Frames(1);
    int changed = 0;
    for (std::size_t i = 0; i < with.size(); ++i) changed += with[i] == without[i] ? 0 : 1;
    // Nearly half of the 441 pixels must change, so a stray edge or a slight shift in shade at a
    // few points is not enough.
    return changed > 200;
  }

  NetService ps_;
  MJ13TwoClient me_;
  MJ13TwoClient opponent_;
  Game* game_ = nullptr;
};

TEST_F(TableMidHandScreenshotTest, EveryCardInPlayIsDrawnOnTheCloth) {
  Keep("table-mid-hand");
  ExpectCovered();
  std::vector<CardObj*> cards;
  game_->m_Layout->object().GetComponentsInChildren(cards, true);
  EXPECT_EQ(cards.size(), 110u);
  const TableLayout& layout = *game_->m_Layout;
  // The deal sets the first six places of both hands to 0, as two melds of three are laid out, so
  // cards stand at 6 to 12.
  for (std::size_t i = 6; i < 13; ++i) {
    EXPECT_TRUE(CardDrawn(*layout.CardList()[i])) << "my card " << i;
    EXPECT_TRUE(CardDrawn(*layout.CardEList()[i])) << "opponent's card " << i;
  }
  EXPECT_TRUE(CardDrawn(*layout.HandCard())) << "my drawn card";
  for (std::size_t i = 0; i < 13; ++i) {
    EXPECT_TRUE(CardDrawn(*layout.SeaCard()[i])) << "my discard " << i;
    EXPECT_TRUE(CardDrawn(*layout.SeaECard()[i])) << "opponent's discard " << i;
  }
  // Two melds of three cards.
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(CardDrawn(*layout.EatCard()[i])) << "my meld card " << i;
  }
  // Nothing drawn off the screen: every place in use is inside the window.
  for (const CardObj* card : cards) {
    // Places that are inactive or hold card 0 are not in use, and their position does not matter.
    if (!card->object().activeInHierarchy() || card->GetCard() == 0) continue;
    const SDL_Point c = Screen(card->object());
    EXPECT_TRUE(c.x >= 0 && c.x < kWidth && c.y >= 0 && c.y < kHeight)
        << card->object().name() << " at " << c.x << "," << c.y;
  }
}

TEST_F(TableMidHandScreenshotTest, LeaveAndConnectionErrorDialogsOverTheHand) {
  for (SceneObject* dialog : Dialogs()) {
    dialog->SetActive(true);
    Frames();
    // Taken before the text check, which switches labels off and on.
    Keep("table-" + dialog->name());
    const std::vector<std::string> shown = ExpectTextsDrawn(*dialog);
    EXPECT_GE(shown.size(), 2u) << dialog->name();
    ExpectChinese(shown);
    std::vector<Button*> buttons;
    dialog->GetComponentsInChildren<Button>(buttons);
    for (const Button* b : buttons) {
      EXPECT_TRUE(Coloured(FaceAt(b->object(), 0, 22))) << b->object().name();
    }
    // Closed so that the next dialog is seen over the hand alone.
    dialog->SetActive(false);
  }
}

}  // namespace
}  // namespace mj

/*
 * Opens the dialog in its different forms and checks what the player sees and which operations
 * reach the table. The dialog has one Show overload per form: five flags for the action menu, a
 * command for the exchange prompt, a list with a claimed card for chows, and a plain list for
 * kongs. Opening one form has to hide the buttons of the others, since all of them share one
 * object. Taps go through the headless runner to a recording controller, so visibility,
 * interactability and wiring are tested together.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "RecordingTableCommands.h"
#include "app/GameDataManager.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardTemplateBuilder.h"
#include "table/overlays/ComDialog.h"
#include "table/overlays/ComDialogContent.h"

namespace mj {
namespace {

constexpr const char* kCardTemplate = CardTemplateBuilder::kCardObjPath;
constexpr Color kGreenTint{0.2f, 0.7f, 0.3f, 1.0f};

// "wan4", "back", or "none" when the card shows nothing.
std::string FaceOf(const CardObj& card) {
  const SceneObject* picture = card.picture();
  if (picture == nullptr) {
    return "none";
  }
  const SceneObject* face = picture->FindChild("face");
  if (face == nullptr) {
    return "back";
  }
  // Cuts off the common prefix, so "card/face/wan4" becomes "wan4".
  return face->GetComponent<SpriteRenderer>()->sprite().substr(std::string("card/face/").size());
}

// Asks for visibility through all parents, so a button that is active itself but sits in a hidden
// group counts as not shown.
bool Shown(const Button* b) { return b->object().activeInHierarchy(); }

// The dialog as the table scene holds it: under the table's object, seen through the design
// camera, its buttons calling a recording controller.
class ComDialogTest : public ::testing::Test {
 protected:
  ComDialogTest() {
    GameDataManager::ResetToStartValues();
    // The colour has to be set before Build, because the dialog's cards take their tint from it.
    // The templates below are needed by then as well.
    GameDataManager::m_CardColor = kGreenTint;
    CardTemplateBuilder::RegisterAll(world.resources());
    SceneObject& cam = world.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.SetLocalPosition({0.0f, 0.0f, -100.0f});
    cam.AddComponent<Camera>();
    table = &world.CreateObject("Game");
    dialog = &ComDialogContent::Build(world, *table, commands, kCardTemplate);
    run.Step();
  }
  // The game data is static and outlives the fixture, so the green tint would otherwise carry over
  // into later tests.
  ~ComDialogTest() override { GameDataManager::ResetToStartValues(); }

  // Taps every button in order, as the player would, and returns what reached the controller.
  template <std::size_t N>
  std::vector<std::string> TapAll(const std::array<Button*, N>& buttons) {
    // Clearing first limits the result to this round. A tap on a hidden or disabled button adds no
    // entry, so the returned list shows exactly which ones responded.
    commands.calls.clear();
    for (const Button* b : buttons) {
      run.TapObject(b->object());
    }
    return commands.calls;
  }

  // The faces of a chow variant's three pictures, "-" when it is not shown.
  std::string Trio(std::size_t variant) const {
    std::string out;
    for (std::size_t k = 0; k < 3; ++k) {
      // The nine cards lie in one array, three to a variant: variant 1 uses indices 3 to 5.
      const CardObj* card = dialog->eatCards()[3 * variant + k];
      if (!out.empty()) out += ' ';
      out.append(card->object().activeInHierarchy() ? FaceOf(*card) : std::string("-"));
    }
    return out;
  }

  HeadlessRunner run;
  World& world = run.world();
  test::RecordingTableCommands commands;
  SceneObject* table = nullptr;
  ComDialog* dialog = nullptr;
};

TEST_F(ComDialogTest, StartsHiddenWithItsPicturesMadeFaceDown) {
  EXPECT_FALSE(dialog->object().activeSelf());
  ASSERT_EQ(dialog->eatCards().size(), 9u);
  ASSERT_EQ(dialog->gangCards().size(), 4u);
  const std::array<Button*, 3> eat = dialog->eatButtons();
  for (std::size_t i = 0; i < 9; ++i) {
    const CardObj* card = dialog->eatCards()[i];
    ASSERT_NE(card, nullptr) << i;
    const SceneObject& o = card->object();
    // Card i belongs to button i / 3 and slot i % 3. For i = 4 that is the second button, with the
    // card in the middle at x = 0.
    EXPECT_EQ(o.parent(), &eat[i / 3]->object()) << i;
    EXPECT_EQ(o.localPosition(), Vector3(-60.0f + 60.0f * static_cast<float>(i % 3), 0, -500)) << i;
    EXPECT_EQ(o.localScale(), Vector3(80, 80, 1)) << i;
    EXPECT_FALSE(o.activeSelf()) << i;
    EXPECT_EQ(card->getPosture(), CARD_POSTURE::INVERTED) << i;
    EXPECT_EQ(FaceOf(*card), "back") << i;
    EXPECT_EQ(card->color(), kGreenTint) << i;
    EXPECT_EQ(card->sortOrder(), 2) << i;
  }
  const std::array<Button*, 4> gang = dialog->gangButtons();
  for (std::size_t i = 0; i < 4; ++i) {
    const CardObj* card = dialog->gangCards()[i];
    ASSERT_NE(card, nullptr) << i;
    EXPECT_EQ(card->object().parent(), &gang[i]->object()) << i;
    EXPECT_EQ(card->object().localPosition(), Vector3(0, 0, -500)) << i;
    EXPECT_EQ(FaceOf(*card), "back") << i;
  }
}

TEST_F(ComDialogTest, ActionMenuShowsFiveButtonsAndOnlyTheOfferedOnesReachTheTable) {
  // Flags control whether a button can be pressed, not whether it is visible: all five stay on
  // screen, and tapping them all yields only the two offered operations.
  dialog->Show(false, true, false, false, true);
  run.Step();
  const std::array<Button*, 5> actions = dialog->actionButtons();
  const std::array<bool, 5> pressable{false, true, false, false, true};
  for (std::size_t i = 0; i < actions.size(); ++i) {
    EXPECT_TRUE(Shown(actions[i])) << i;
    EXPECT_EQ(actions[i]->interactable(), pressable[i]) << i;
  }
  for (const Button* b : dialog->eatButtons()) {
    EXPECT_FALSE(Shown(b));
  }
  for (const Button* b : dialog->gangButtons()) {
    EXPECT_FALSE(Shown(b));
  }
  EXPECT_EQ(TapAll(actions), (std::vector<std::string>{"PongBtn", "HuBtn"}));

  // Each button is wired to its own operation.
  dialog->Show(true, true, true, true, true);
  EXPECT_EQ(TapAll(actions),
            (std::vector<std::string>{"EatBtn", "PongBtn", "GangBtn", "TingBtn", "HuBtn"}));
}

TEST_F(ComDialogTest, ActionMenuAfterTheExchangePromptHidesThePrompt) {
  // The prompt is opened first so that the menu has something left over to hide; both the object
  // and the drawn text are checked.
  dialog->Show(CMD::CHANGE);
  run.Step();
  EXPECT_TRUE(dialog->object().activeSelf());
  EXPECT_TRUE(dialog->changeMes()->activeInHierarchy());
  EXPECT_TRUE(run.backend().ShowsText(ComDialogContent::kPrompt));
  for (const Button* b : dialog->actionButtons()) {
    EXPECT_FALSE(Shown(b));
  }
  // From the prompt the close control sends the exchange.
  SceneObject* close = dialog->object().FindChild("CloseBtn");
  ASSERT_NE(close, nullptr);
  run.TapObject(*close);
  EXPECT_EQ(commands.calls, (std::vector<std::string>{"cmdCloseBtn"}));

  dialog->Show(true, false, false, false, false);
  run.Step();
  EXPECT_FALSE(dialog->changeMes()->activeInHierarchy());
  EXPECT_FALSE(run.backend().ShowsText(ComDialogContent::kPrompt));
  EXPECT_TRUE(Shown(dialog->actionButtons()[0]));
}

TEST_F(ComDialogTest, ChowPickerShowsEachTrioInAscendingOrder) {
  // The list holds pairs from the hand, and the claimed card completes each. With 5 claimed, the
  // pair 4 6 becomes 4 5 6 and the pair 6 7 becomes 5 6 7. The count of 2 keeps the trailing zeros
  // from being read as a third pair.
  const std::uint8_t eatlist[] = {4, 6, 6, 7, 0, 0};
  dialog->Show(true, false, false, false, false);
  dialog->Show(eatlist, 5, 2);
  const std::array<Button*, 3> variants = dialog->eatButtons();
  EXPECT_TRUE(Shown(variants[0]));
  EXPECT_TRUE(Shown(variants[1]));
  EXPECT_FALSE(Shown(variants[2]));
  EXPECT_EQ(Trio(0), "wan4 wan5 wan6");
  EXPECT_EQ(Trio(1), "wan5 wan6 wan7");
  // Index 4 is the middle card of the second trio. It also remembers its code, and it lies face up
  // in the INVERTED posture, the same one its back had.
  EXPECT_EQ(dialog->eatCards()[4]->GetCard(), 6);
  EXPECT_EQ(dialog->eatCards()[4]->getPosture(), CARD_POSTURE::INVERTED);
  for (const Button* b : dialog->actionButtons()) {
    EXPECT_FALSE(Shown(b));
  }

  // The claimed card lands first, in the middle and last; each variant reaches its operation.
  const std::uint8_t three[] = {22, 23, 23, 25, 25, 26};
  dialog->Show(three, 24, 3);
  EXPECT_EQ(Trio(0), "suo2 suo3 suo4");
  EXPECT_EQ(Trio(1), "suo3 suo4 suo5");
  EXPECT_EQ(Trio(2), "suo4 suo5 suo6");
  EXPECT_EQ(TapAll(variants), (std::vector<std::string>{"Eat1Btn", "Eat2Btn", "Eat3Btn"}));

  // Fewer variants the next time: the third goes with its button.
  dialog->Show(eatlist, 5, 2);
  EXPECT_FALSE(Shown(variants[2]));
  EXPECT_EQ(Trio(2), "- - -");
}

TEST_F(ComDialogTest, KongPickerShowsOneCardPerVariant) {
  // A kong needs only one code per variant, since its tiles are alike. Again the count, not the
  // zeros, ends the list.
  const std::uint8_t ganglist[] = {12, 35, 0, 0};
  dialog->Show(ganglist, 2);
  const std::array<Button*, 4> variants = dialog->gangButtons();
  EXPECT_TRUE(Shown(variants[0]));
  EXPECT_TRUE(Shown(variants[1]));
  EXPECT_FALSE(Shown(variants[2]));
  EXPECT_FALSE(Shown(variants[3]));
  EXPECT_EQ(FaceOf(*dialog->gangCards()[0]), "tong2");
  EXPECT_EQ(FaceOf(*dialog->gangCards()[1]), "zhong");
  EXPECT_EQ(dialog->gangCards()[1]->getPosture(), CARD_POSTURE::INVERTED);
  // A variant not offered is not touched.
  EXPECT_EQ(FaceOf(*dialog->gangCards()[2]), "back");
  for (const Button* b : dialog->eatButtons()) {
    EXPECT_FALSE(Shown(b));
  }

  const std::uint8_t four[] = {3, 18, 27, 31};
  dialog->Show(four, 4);
  EXPECT_EQ(FaceOf(*dialog->gangCards()[3]), "dong");
  EXPECT_EQ(TapAll(variants),
            (std::vector<std::string>{"Gang1Btn", "Gang2Btn", "Gang3Btn", "Gang4Btn"}));
}

TEST_F(ComDialogTest, PickersShowNoMoreVariantsThanTheirListsAndButtonsHold) {
  // One pair only, three variants asked for.
  const std::uint8_t onePair[] = {8, 9};
  // Two entries make one pair, so the request for three is cut down to one and nothing is read
  // past the array.
  dialog->Show(onePair, 7, 3);
  EXPECT_EQ(Trio(0), "wan7 wan8 wan9");
  EXPECT_FALSE(Shown(dialog->eatButtons()[1]));

  const std::uint8_t eatlist[] = {1, 2, 2, 4, 4, 5};
  // The count of 200 is limited twice: by the list, which holds three pairs, and by the three
  // buttons.
  dialog->Show(eatlist, 3, 200);
  for (const Button* b : dialog->eatButtons()) {
    EXPECT_TRUE(Shown(b));
  }

  const std::uint8_t oneKong[] = {37};
  // One entry against a count of four: only the first button appears.
  dialog->Show(oneKong, 4);
  EXPECT_EQ(FaceOf(*dialog->gangCards()[0]), "bai");
  EXPECT_FALSE(Shown(dialog->gangButtons()[1]));

  const std::uint8_t ganglist[] = {1, 2, 3, 4, 5, 6};
  // Here the buttons are the limit: six entries are offered and four can be shown.
  dialog->Show(ganglist, 6);
  for (const Button* b : dialog->gangButtons()) {
    EXPECT_TRUE(Shown(b));
  }
}

TEST_F(ComDialogTest, OpenedUnderAHiddenTableStillShowsItsFormOnceTheTableShows) {
  SceneObject& hidden = world.CreateObject("HiddenTable");
  hidden.SetActive(false);
  ComDialog& late = ComDialogContent::Build(world, hidden, commands, kCardTemplate);
  const std::uint8_t ganglist[] = {15, 16};
  // Show runs while the parent is inactive, and no frame is stepped before the checks. The form
  // and its pictures must therefore be in place without waiting for the object to become active.
  late.Show(ganglist, 2);
  hidden.SetActive(true);
  EXPECT_TRUE(late.gangButtons()[1]->object().activeInHierarchy());
  ASSERT_NE(late.gangCards()[1], nullptr);
  EXPECT_EQ(FaceOf(*late.gangCards()[1]), "tong6");
  EXPECT_TRUE(late.gangCards()[1]->object().activeInHierarchy());
}

}  // namespace
}  // namespace mj

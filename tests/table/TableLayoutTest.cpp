/*
 * Drives the table layout inside a headless world and reads back which picture a card shows and
 * where it stands. The fixture builds the table anew for a test and lets one frame pass; the test
 * then fills the two player models by hand, calls a redraw, discard or gap-closing method on the
 * layout, and compares the cards with expected names and places. Layout calls may change the
 * models too, so pool counts and hand codes are checked beside the pictures. GameDataManager holds
 * static state that outlives a fixture, which is why it is reset on both sides of a test.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/GameDataManager.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"
#include "rules/MJ13TwoClient.h"
#include "table/IDiscardSounds.h"
#include "table/TableLayout.h"
#include "table/TableLayoutContent.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardTemplateBuilder.h"
#include "table/overlays/TouchTarget.h"

namespace mj {
namespace {

using enum CARD_POSTURE;
constexpr float dt = HeadlessRunner::kFrameTime;
// Its green of 0.8 is what the first test looks for on the cards, to prove that they took their
// colour from GameDataManager.
constexpr Color kGreenTint{0.1f, 0.8f, 0.3f, 1.0f};

// Stands in for real sound output: it counts the plain discard sound and keeps the codes of
// announced cards, so a test can tell an accepted discard from a dropped one.
struct RecordingSounds : IDiscardSounds {
  void SoundCardOut() override { ++outs; }
  void PlayCardSound(std::uint8_t card) override { names.push_back(card); }
  int outs = 0;
  std::vector<std::uint8_t> names;
};

// Owns the world, a built table and two blank models. The constructor's order matters: globals and
// card templates must be in place before Build, which makes the cards from them.
class TableLayoutTest : public ::testing::Test {
 protected:
  TableLayoutTest() {
    GameDataManager::ResetToStartValues();
    // Set after the reset, so that the start values cannot overwrite it.
    GameDataManager::m_CardColor = kGreenTint;
    CardTemplateBuilder::RegisterAll(world.resources());
    SceneObject& eye = world.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    // The card places checked in these tests have z from -10 to 10, so the camera stands outside
    // them, on the side of the player's own hand.
    eye.SetLocalPosition({0.0f, 0.0f, -20.0f});
    eye.AddComponent<Camera>();
    table = &world.CreateObject("Game");
    layout = &TableLayoutContent::Build(world, *table, CardTemplateBuilder::kCardObjPath);
    run.Step(dt);
  }
  // Undoes the tint and whatever flags a test changed, such as g_BigMunkun, so the next test does
  // not inherit them.
  ~TableLayoutTest() override { GameDataManager::ResetToStartValues(); }

  // The picture a card shows ("TongFallCard3"), or "" when it is hidden or shows none.
  static std::string Shows(const CardObj* card) {
    // activeInHierarchy also counts a card as hidden when one of its parents is inactive, which
    // activeSelf would miss.
    if (!card->object().activeInHierarchy() || card->picture() == nullptr) {
      return "";
    }
    return card->picture()->name();
  }
  static Vector3 At(const CardObj* card) { return card->object().localPosition(); }
  // The tolerance takes up float rounding in places computed by steps, such as 4.4 - 0.65 * 12;
  // the label names the card when a check fails.
  static void ExpectAt(const CardObj* card, Vector3 p, const std::string& what) {
    const Vector3 a = At(card);
    EXPECT_NEAR(a.x, p.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, p.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, p.z, 1e-4f) << what;
  }
  // Keeps slot order and gives "" for a hidden card, so a whole row can be compared with one list,
  // gaps included.
  static std::vector<std::string> ShownOf(std::span<CardObj* const> cards) {
    std::vector<std::string> out;
    for (const CardObj* c : cards) {
      out.push_back(Shows(c));
    }
    return out;
  }

  // Must stay declared before world, which is a reference into it and is initialised in
  // declaration order. The raw pointers below also point into this world and are not deleted here.
  HeadlessRunner run;
  World& world = run.world();
  SceneObject* table = nullptr;
  TableLayout* layout = nullptr;
  MJ13TwoClient me;
  MJ13TwoClient opponent;
  RecordingSounds sounds;
};

TEST_F(TableLayoutTest, MakesTheCardsInTheirPlacesWithOnlyTheTreasureRowShown) {
  ASSERT_TRUE(layout->created());
  const SceneObject& collect = layout->object();
  EXPECT_EQ(collect.name(), "gCardCollect");
  std::vector<CardObj*> all;
  // The true asks for inactive objects too; without it the hidden cards, 100 of the 110, would be
  // left out.
  collect.GetComponentsInChildren(all, true);
  EXPECT_EQ(all.size(), TableLayout::kCardCount);
  // Two sides of 13 hand slots, one drawn card, 16 meld places and 20 discards make 100; the
  // treasure row adds 10.
  EXPECT_EQ(all.size(), 110u);
  for (const CardObj* c : all) {
    EXPECT_EQ(c->object().parent(), &collect);
    EXPECT_EQ(c->object().localScale().x, 1.0f);
    EXPECT_EQ(c->color().g, kGreenTint.g);
    EXPECT_EQ(c->sortOrder(), 0);
  }

  struct Place {
    const char* what;
    const CardObj* card;
    Vector3 at;
  };
  // The opponent's side is mirrored: x starts at 4.4 and falls by 0.65 per slot, while mine starts
  // at -4.4 and rises. The discard rows break differently: my second row starts at index 9, so
  // index 19 is its eleventh card, but the opponent's starts at index 10. Until a redraw lays them
  // out, the meld cards checked here wait at slot 0 of their side's hand.
  const Place places[] = {
      {"opponent slot 0", layout->CardEList()[0], {4.4f, 3.4f, 6.0f}},
      {"opponent slot 12", layout->CardEList()[12], {4.4f - 0.65f * 12, 3.4f, 6.0f}},
      {"opponent drawn", layout->HandECard(), {-4.3f, 3.4f, 6.0f}},
      {"opponent meld", layout->EatECard()[15], {4.4f, 3.4f, 6.0f}},
      {"opponent discard 9", layout->SeaECard()[9], {4.4f - 0.65f * 9, 1.1f, 3.0f}},
      {"opponent discard 10", layout->SeaECard()[10], {4.4f, 1.9f, 5.0f}},
      {"opponent discard 19", layout->SeaECard()[19], {4.4f - 0.65f * 9, 1.9f, 5.0f}},
      {"treasure 4", layout->TreasureCard()[4], {7.8f + 0.65f * 4, 0.1477903f, 0.0f}},
      {"treasure 5", layout->TreasureCard()[5], {7.8f, -0.05f, 2.0f}},
      {"my discard 8", layout->SeaCard()[8], {-4.4f + 0.65f * 8, -1.2f, -2.0f}},
      {"my discard 9", layout->SeaCard()[9], {-4.4f, -2.0f, -4.0f}},
      {"my discard 19", layout->SeaCard()[19], {-4.4f + 0.65f * 10, -2.0f, -4.0f}},
      {"my slot 12", layout->CardList()[12], {-4.4f + 0.65f * 12, -3.5f, -10.0f}},
      {"my meld", layout->EatCard()[0], {-4.4f, -3.5f, -10.0f}},
      {"my drawn", layout->HandCard(), {4.3f, -3.5f, -10.0f}},
  };
  for (const Place& p : places) {
    ExpectAt(p.card, p.at, p.what);
  }

  for (const CardObj* c : layout->TreasureCard()) {
    EXPECT_EQ(Shows(c), "InvertedBackCard");
  }
  // Counts over the full set of cards, so a total of 10 leaves room for the treasure row alone.
  int shown = 0;
  for (const CardObj* c : all) {
    shown += c->object().activeSelf() ? 1 : 0;
  }
  EXPECT_EQ(shown, 10);
  EXPECT_EQ(layout->HandCard()->getPosture(), STAND);
  EXPECT_EQ(layout->CardList()[0]->getPosture(), INVERTED);
}

TEST_F(TableLayoutTest, ColoursTheBackgroundByTheTableKind) {
  // Belongs to the fixture's own table and is read again at the end, after a table of the other
  // kind has been built.
  const auto* back = table->FindChild("back")->GetComponent<SpriteRenderer>();
  const std::array<bool, 2> kinds{false, true};
  for (bool big : kinds) {
    SCOPED_TRACE(big);
    // Must be set before Build, which picks the colours from it.
    GameDataManager::g_BigMunkun = big;
    SceneObject& other = world.CreateObject("Other");
    TableLayoutContent::Build(world, other, CardTemplateBuilder::kCardObjPath);
    const auto* sprite = other.FindChild("back")->GetComponent<SpriteRenderer>();
    const Color c = *sprite->GetMaterialColor("_Color");
    const Color c2 = *sprite->GetMaterialColor("_Color2");
    EXPECT_NEAR(c.g * 255.0f, big ? 137.0f : 204.0f, 1e-3f);
    EXPECT_NEAR(c.b * 255.0f, big ? 193.0f : 196.0f, 1e-3f);
    EXPECT_NEAR(c2.r * 255.0f, big ? 105.0f : 152.0f, 1e-3f);
    EXPECT_NEAR(c2.g * 255.0f, big ? 23.0f : 8.0f, 1e-3f);
  }
  // Still 204 although the last table built got 137: the colours belong to one table's sprite and
  // are not shared between tables.
  EXPECT_NEAR(back->GetMaterialColor("_Color")->g * 255.0f, 204.0f, 1e-3f);
}

TEST_F(TableLayoutTest, RedrawsAFullHandThenOneWithAnEmptySlotAndNoDrawnCard) {
  // The tens digit of a code gives the suit and the units digit the rank: 1 is WanStandCard1 and
  // 17 is TongStandCard7. From 31 on a code names a single honour tile, such as 37 for Bai.
  me.HandCards = {1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 31, 35, 37};
  me.PickCard = 17;
  layout->ReSizeMyCard(me, STAND);
  EXPECT_EQ(Shows(layout->CardList()[0]), "WanStandCard1");
  EXPECT_EQ(Shows(layout->CardList()[12]), "BaiStandCard");
  EXPECT_EQ(Shows(layout->HandCard()), "TongStandCard7");
  for (std::size_t i = 0; i < 13; ++i) {
    ExpectAt(layout->CardList()[i], {-4.4f + 0.65f * i, -3.5f, -10.0f}, "slot");
  }

  // A raised card comes back down on the next redraw; the emptied slot hides, the rest stay put.
  layout->RaiseMyCard(5);
  EXPECT_TRUE(layout->IsMyCardRaised(5));
  me.HandCards = {0, 1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 31, 35};
  me.PickCard = 0;
  // The posture chooses the picture family: STAND gave WanStandCard1 for code 1, INVERTED gives
  // WanFallCard1.
  layout->ReSizeMyCard(me, INVERTED);
  EXPECT_FALSE(layout->IsMyCardRaised(5));
  EXPECT_EQ(Shows(layout->CardList()[0]), "");
  EXPECT_EQ(layout->CardList()[0]->GetCard(), 0);
  EXPECT_EQ(Shows(layout->CardList()[1]), "WanFallCard1");
  EXPECT_EQ(Shows(layout->HandCard()), "");
  for (std::size_t i = 0; i < 13; ++i) {
    ExpectAt(layout->CardList()[i], {-4.4f + 0.65f * i, -3.5f, -10.0f}, "slot");
  }
}

TEST_F(TableLayoutTest, DrawsTheOpponentsHandFaceUpOrAsBacks) {
  opponent.HandCards = {0, 0, 5, 6, 7, 14, 14, 14, 25, 26, 27, 33, 33};
  opponent.PickCard = 9;
  // The last argument asks for backs. A slot with code 0 is still hidden, not drawn as a back, so
  // the number of backs shown matches the cards held.
  layout->ReSizeECard(opponent, STAND, true);
  const std::vector<std::string> backs = ShownOf(layout->CardEList());
  EXPECT_EQ(backs[0], "");
  EXPECT_EQ(backs[2], "StandBackCard");
  EXPECT_EQ(backs[12], "StandBackCard");
  EXPECT_EQ(layout->CardEList()[2]->GetCard(), 5);  // the code stays behind the back
  EXPECT_EQ(Shows(layout->HandECard()), "StandBackCard");

  layout->ReSizeECard(opponent, INVERTED, false);
  EXPECT_EQ(Shows(layout->CardEList()[2]), "WanFallCard5");
  EXPECT_EQ(Shows(layout->HandECard()), "WanFallCard9");
  ExpectAt(layout->CardEList()[2], {4.4f - 0.65f * 2, 3.4f, 6.0f}, "opponent slot 2");

  // A model of zeros shows nothing.
  layout->ReSizeECard(MJ13TwoClient{}, STAND, true);
  for (const std::string& s : ShownOf(layout->CardEList())) {
    EXPECT_EQ(s, "");
  }
  EXPECT_EQ(Shows(layout->HandECard()), "");
}

// Sets are stored flat in EPGCards, and EPGList tells how many cards to take for each: here 3, 3
// and 4, so the kong starts at index 6.
TEST_F(TableLayoutTest, LaysMyMeldsOutFromTheLeftAndHidesTheOnesThatWent) {
  // Chow, pong, exposed kong: the sets start 1.3 apart.
  me.EPGCards = {3, 4, 5, 22, 22, 22, 35, 35, 35, 35};
  me.EPGList = {MJ13TwoClient::CHOW, MJ13TwoClient::PONG, MJ13TwoClient::EXPOSED_KONG, 0};
  layout->ReSizeMyEGP(me);
  const auto melds = layout->EatCard();
  // The claimed card lies sideways, raised by 0.8, and takes no column. A set of three is
  // therefore two columns wide, 2 * 0.65 = 1.3, and the pong starts at -4.4 + 1.3 = -3.1.
  ExpectAt(melds[0], {-4.4f + 0.23f, -2.7f, -8.0f}, "chow's claimed card");
  ExpectAt(melds[1], {-4.4f, -3.5f, -10.0f}, "chow 1");
  ExpectAt(melds[2], {-3.75f, -3.5f, -10.0f}, "chow 2");
  ExpectAt(melds[4], {-3.1f, -3.5f, -10.0f}, "pong");
  ExpectAt(melds[7], {-1.8f, -3.5f, -10.0f}, "kong");
  // A kong's fourth card stands two columns after its second: -1.8 + 1.3 = -0.5.
  ExpectAt(melds[9], {-1.8f + 1.3f, -3.5f, -10.0f}, "kong's fourth");
  EXPECT_EQ(ShownOf(melds.subspan(0, 3)),
            (std::vector<std::string>{"WanHorizontalCard3", "WanFallCard4", "WanFallCard5"}));
  EXPECT_EQ(Shows(melds[9]), "ZhongFallCard");
  EXPECT_EQ(Shows(melds[10]), "");

  // Then a concealed kong and a chow: three faces and one back, the chow 1.95 further on.
  me.EPGCards = {16, 16, 16, 16, 27, 28, 29};
  me.EPGList = {MJ13TwoClient::CONCEALED_KONG, MJ13TwoClient::CHOW, 0, 0};
  layout->ReSizeMyEGP(me);
  EXPECT_EQ(ShownOf(melds.subspan(0, 4)),
            (std::vector<std::string>{"TongHorizontalCard6", "TongFallCard6", "InvertedBackCard",
                                      "TongFallCard6"}));
  // Index 4 is the chow's sideways card, so index 5 is its first upright one, at -4.4 + 1.95 =
  // -2.45, three columns past the kong's start.
  ExpectAt(melds[5], {-2.45f, -3.5f, -10.0f}, "chow after the kong");
  // The two sets use 7 cards. Places 7 to 9 still held the earlier kong's cards, so this proves
  // that a shorter redraw clears what it no longer uses.
  for (std::size_t i = 7; i < 16; ++i) {
    EXPECT_EQ(Shows(melds[i]), "") << i;
  }
}

TEST_F(TableLayoutTest, ShowsTheOpponentsConcealedKongOnlyWithGangshowAndKeepsTheThirdBack) {
  opponent.EPGCards = {34, 34, 34, 34, 7, 7, 7};
  opponent.EPGList = {MJ13TwoClient::CONCEALED_KONG, MJ13TwoClient::PONG, 0, 0};
  const auto melds = layout->EatECard();
  // With the flag false the whole concealed kong is backs, the sideways card included. With true
  // the faces show, except the third card, which stays a back.
  layout->ReSizeEEGP(opponent, false);
  EXPECT_EQ(ShownOf(melds.subspan(0, 4)),
            (std::vector<std::string>{"HorizontalBackCard", "InvertedBackCard", "InvertedBackCard",
                                      "InvertedBackCard"}));
  layout->ReSizeEEGP(opponent, true);
  EXPECT_EQ(ShownOf(melds.subspan(0, 4)),
            (std::vector<std::string>{"BeiHorizontalCard", "BeiFallCard", "InvertedBackCard",
                                      "BeiFallCard"}));
  ExpectAt(melds[0], {4.4f - 0.23f, 2.75f, 8.0f}, "kong's sideways card, on the middle's side");
  ExpectAt(melds[3], {4.4f - 1.3f, 3.4f, 10.0f}, "kong's fourth");
  ExpectAt(melds[5], {4.4f - 1.95f, 3.4f, 10.0f}, "pong after the kong");
  EXPECT_EQ(Shows(melds[6]), "WanFallCard7");

  // An exposed kong shows its faces even with the flag false, third card included. EPGCards still
  // holds the three 7s, but the list no longer has a set for them, so place 4 hides.
  opponent.EPGList = {MJ13TwoClient::EXPOSED_KONG, 0, 0, 0};
  layout->ReSizeEEGP(opponent, false);
  EXPECT_EQ(Shows(melds[2]), "BeiFallCard");
  EXPECT_EQ(Shows(melds[4]), "");
}

TEST_F(TableLayoutTest, DiscardsWrapIntoTheSecondRowAndATwentyFirstIsDropped) {
  // Both pools hold 20 cards, so the last round must change neither the count nor the recorded
  // sounds.
  for (int i = 0; i < 21; ++i) {
    layout->AddMySea(me, 11, sounds);
    layout->AddESea(opponent, 33, sounds);
  }
  EXPECT_EQ(me.PoolAddidx, 20);
  EXPECT_EQ(opponent.PoolAddidx, 20);
  EXPECT_EQ(sounds.outs, 20);
  // Only the opponent's code 33 is recorded: my own discards of 11 are not announced by name.
  EXPECT_EQ(sounds.names, std::vector<std::uint8_t>(20, 33));
  EXPECT_EQ(Shows(layout->SeaCard()[9]), "TongFallCard1");
  EXPECT_EQ(Shows(layout->SeaECard()[19]), "XiFallCard");
  ExpectAt(layout->SeaCard()[9], {-4.4f, -2.0f, -4.0f}, "my 10th discard");
  ExpectAt(layout->SeaECard()[10], {4.4f, 1.9f, 5.0f}, "opponent's 11th discard");

  // Takes back the newest discard: the count falls from 20 to 19 and the card at index 19 hides,
  // while the one before it stays.
  layout->SubMySea(me);
  EXPECT_EQ(me.PoolAddidx, 19);
  EXPECT_EQ(Shows(layout->SeaCard()[19]), "");
  EXPECT_EQ(Shows(layout->SeaCard()[18]), "TongFallCard1");
}

TEST_F(TableLayoutTest, TakingFromAnEmptyOrOverfullPoolStaysInsideThePool) {
  // Taking from an empty pool must leave the count at 0; it may not go below.
  layout->SubMySea(me);
  EXPECT_EQ(me.PoolAddidx, 0);
  // A donden record may carry a count past the pool: it goes down without touching a card.
  opponent.PoolAddidx = 25;
  layout->SubESea(opponent);
  EXPECT_EQ(opponent.PoolAddidx, 24);
  // A count of 24 is already past the 20 places, so the discard is dropped: no count, no card, no
  // sound.
  layout->AddESea(opponent, 5, sounds);
  EXPECT_EQ(opponent.PoolAddidx, 24);
  EXPECT_TRUE(sounds.names.empty());
}

TEST_F(TableLayoutTest, RedrawsBothPoolsFromThePoolCards) {
  for (int i = 0; i < 5; ++i) {
    layout->AddMySea(me, 2, sounds);
  }
  // Written straight into the model, because the redraw goes by PoolCards and not by PoolAddidx.
  // My second discard vanishes since its entry is still 0, and the opponent's 20th place shows
  // although nothing was counted there.
  me.PoolCards[0] = 36;
  opponent.PoolCards[19] = 29;
  layout->ReSizeAllSea(me, opponent);
  EXPECT_EQ(Shows(layout->SeaCard()[0]), "FaFallCard");
  EXPECT_EQ(Shows(layout->SeaCard()[1]), "");
  EXPECT_EQ(Shows(layout->SeaECard()[19]), "SuoFallCard9");
  ExpectAt(layout->SeaECard()[19], {4.4f - 0.65f * 9, 1.9f, 5.0f}, "opponent's 20th");
}

TEST_F(TableLayoutTest, TurnsTreasurePlacesAndLowersTheEndRow) {
  layout->TurnTreasure(0, 21);
  layout->TurnTreasure(10, 5);  // beyond the row
  EXPECT_EQ(Shows(layout->TreasureCard()[0]), "SuoFallCard1");
  // Entry i belongs to place 5 + i. The entries 0 and 10 turn nothing, so places 5, 6 and 8 keep
  // their backs and their height, while 13 turns place 7 and 37 turns place 9.
  const std::array<std::uint8_t, 5> lright{0, 10, 13, 0, 37};
  layout->TurnLowerTreasures(lright);
  const auto row = layout->TreasureCard();
  for (std::size_t place : {5u, 6u, 8u}) {
    EXPECT_EQ(Shows(row[place]), "InvertedBackCard") << place;
    EXPECT_NEAR(At(row[place]).y, -0.05f, 1e-5f) << place;
  }
  EXPECT_EQ(Shows(row[7]), "TongFallCard3");
  // Only a turned card of the end row moves down, from -0.05 to -0.77; its x stays that of its
  // column, 7.8 + 1.3.
  ExpectAt(row[7], {7.8f + 0.65f * 2, -0.77f, 2.0f}, "lower place 7");
  EXPECT_EQ(Shows(row[9]), "BaiFallCard");
  EXPECT_NEAR(At(row[4]).y, 0.1477903f, 1e-6f);
}

TEST_F(TableLayoutTest, ClosesTheGapOfAFaceDownHandWithTheDrawnCard) {
  // After the deal the opponent's 13 backs are shown; its model stays all zeros.
  for (CardObj* c : layout->CardEList()) {
    c->SetCard(STAND, 0);
    c->object().SetActive(true);
  }
  opponent.PickCard = 18;
  layout->ShowEDrawnCard(18, false);
  EXPECT_EQ(Shows(layout->HandECard()), "StandBackCard");
  layout->HideESlot(4);
  EXPECT_EQ(Shows(layout->CardEList()[4]), "");

  // A plain redraw from this model of zeros would hide the whole hand. Without melds the close
  // instead shows the backs again, hides the drawn card and does not write the 18 into the model.
  layout->CloseEGap(me, opponent);
  for (const std::string& s : ShownOf(layout->CardEList())) {
    EXPECT_EQ(s, "StandBackCard");
  }
  EXPECT_EQ(Shows(layout->HandECard()), "");
  EXPECT_EQ(layout->HandECard()->GetCard(), 0);
  EXPECT_EQ(opponent.HandCards, MJ13TwoClient{}.HandCards);
}

TEST_F(TableLayoutTest, ClosesTheGapOfAKnownHandWithoutShowingTheDrawnCardTwice) {
  opponent.HandCards = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14};
  me.TingMarkFlg = 1;  // either side ready: the opponent's hand shows face up
  layout->ReSizeECard(opponent, INVERTED, false);
  opponent.PickCard = 31;
  layout->ShowEDrawnCard(31, true);
  EXPECT_EQ(Shows(layout->HandECard()), "DongFallCard");
  // A discard has to empty both the model's slot and the shown one; the close then fills the gap
  // from PickCard.
  opponent.HandCards[2] = 0;  // the discard of the 3 from slot 2
  layout->HideESlot(2);

  layout->CloseEGap(me, opponent);
  // The drawn 31 takes the place of the 3 and the hand is in ascending order again, so the 4 moves
  // to slot 2 and the 31 ends in slot 12. PickCard goes to 0, or the card would be held twice.
  EXPECT_EQ(opponent.HandCards,
            (std::array<std::uint8_t, 13>{1, 2, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 31}));
  EXPECT_EQ(opponent.PickCard, 0);
  EXPECT_EQ(Shows(layout->HandECard()), "");
  EXPECT_EQ(Shows(layout->CardEList()[2]), "WanFallCard4");
  EXPECT_EQ(Shows(layout->CardEList()[12]), "DongFallCard");

  // Nobody ready: the redraw is of upright backs.
  me.TingMarkFlg = 0;
  opponent.PickCard = 22;
  layout->ShowEDrawnCard(22, false);
  opponent.HandCards[0] = 0;
  layout->HideESlot(0);
  layout->CloseEGap(me, opponent);
  EXPECT_EQ(Shows(layout->CardEList()[0]), "StandBackCard");
  // With the 1 gone and 22 taken in, the lowest code is 2. It is kept in the slot even though only
  // a back is shown.
  EXPECT_EQ(layout->CardEList()[0]->GetCard(), 2);
  EXPECT_EQ(Shows(layout->HandECard()), "");
}

TEST_F(TableLayoutTest, ClosingTheGapWithMeldsPutsTheDrawnCardIntoTheModel) {
  // One pong leaves ten cards in hand, so just the first ten slots are shown as backs below.
  opponent.EPGCards = {5, 5, 5};
  opponent.EPGList = {MJ13TwoClient::PONG, 0, 0, 0};
  opponent.EPGCardid = 3;
  opponent.EPGListid = 1;
  for (std::size_t i = 0; i < 10; ++i) {
    layout->CardEList()[i]->SetCard(STAND, 0);
    layout->CardEList()[i]->object().SetActive(true);
  }
  opponent.PickCard = 27;
  layout->ShowEDrawnCard(27, false);
  layout->HideESlot(3);
  layout->CloseEGap(me, opponent);
  // Unlike the all-zero hand without melds, here the drawn card is stored: 27 lands in the last
  // slot, behind the zeros, and PickCard is cleared.
  EXPECT_EQ(opponent.HandCards[12], 27);
  EXPECT_EQ(opponent.PickCard, 0);
  EXPECT_EQ(Shows(layout->CardEList()[12]), "StandBackCard");
  EXPECT_EQ(Shows(layout->HandECard()), "");
}

TEST_F(TableLayoutTest, RedrawsMakeNoObjectsAndLeaveNoStalePictures) {
  const std::size_t before = layout->object().children().size();
  me.HandCards = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14};
  me.PickCard = 15;
  me.EPGCards = {21, 21, 21, 21};
  me.EPGList = {MJ13TwoClient::CONCEALED_KONG, 0, 0, 0};
  opponent.HandCards = me.HandCards;
  // The rounds switch postures and codes over and over, so a picture or card that was added
  // instead of replaced would raise the child counts checked below.
  for (int round = 0; round < 3; ++round) {
    layout->ReSizeMyCard(me, STAND);
    layout->ReSizeMyCard(me, INVERTED);
    layout->ReSizeECard(opponent, STAND, true);
    layout->ReSizeMyEGP(me);
    layout->ReSizeEEGP(me, true);
    layout->AddMySea(me, 3, sounds);
    layout->AddESea(opponent, 3, sounds);
    layout->ReSizeAllSea(me, opponent);
    layout->TurnTreasure(static_cast<std::size_t>(round), 7);
    run.Step(dt);
  }
  std::vector<CardObj*> cards;
  layout->object().GetComponentsInChildren(cards, true);
  EXPECT_EQ(cards.size(), 110u);
  // Every card holds one picture, the replaced ones are gone.
  me.PickCard = 0;
  layout->ReSizeMyCard(me, STAND);
  layout->ReSizeMyEGP(MJ13TwoClient{});
  layout->ReSizeAllSea(MJ13TwoClient{}, MJ13TwoClient{});
  // Gives the pictures replaced by these last redraws a frame to go before the children are
  // counted.
  run.Step(dt);
  EXPECT_EQ(layout->object().children().size(), before);
  // The search above finds 110 cards, so the other 14 children carry no CardObj.
  EXPECT_EQ(before, 110u + 14u);
  for (const CardObj* c : cards) {
    // Holds for hidden cards too: hiding a card does not take its picture away.
    EXPECT_EQ(c->object().children().size(), 1u);
  }
  EXPECT_EQ(Shows(layout->HandCard()), "");
  EXPECT_EQ(Shows(layout->EatCard()[0]), "");
  EXPECT_EQ(Shows(layout->SeaCard()[0]), "");
}

TEST_F(TableLayoutTest, TapsOnTheHandAndTheDrawnCardHitTheirTouchAreas) {
  // The first step lets the world take in the tap before Hit is asked; the second lets that tap
  // pass, so it cannot count for the next call.
  auto hit = [this](Vector2 at) {
    run.TapWorld(at);
    run.Step(dt);
    const std::optional<int> n = TouchTarget::Hit(world);
    run.Step(dt);
    return n;
  };
  for (int i = 0; i < static_cast<int>(TableLayout::kHandSlots); ++i) {
    const Vector3 at = layout->CardList()[static_cast<std::size_t>(i)]->object().position();
    EXPECT_EQ(hit(at.xy()), i);
    // The top of a raised card is still its slot's.
    EXPECT_EQ(hit({at.x + 0.3f, TableLayout::kMyRaisedY + 0.4f}), i);
  }
  EXPECT_EQ(hit(layout->HandCard()->object().position().xy()), TableLayout::kDrawnCardTouch);
  // Discards, melds' sideways cards and the opponent's side are not touch areas.
  EXPECT_EQ(hit(layout->SeaCard()[0]->object().position().xy()), std::nullopt);
  // Lies next to the opponent's drawn card, at x -4.3, which must not answer to taps.
  EXPECT_EQ(hit({-4.4f, 3.4f}), std::nullopt);
  // Halfway between slot 12 at x 3.4 and the drawn card at 4.3.
  EXPECT_EQ(hit({3.85f, -3.5f}), std::nullopt);  // between the hand and the drawn card
}

}  // namespace
}  // namespace mj

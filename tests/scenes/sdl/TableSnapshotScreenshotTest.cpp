// The table as a player coming back to a hand sees it: built from the snapshot record alone,
// with no deal played, every card of it is drawn where the deal would have put it.
#include <algorithm>
#include <string>
#include <vector>

#include "net/NetService.h"
#include "protocol/MJ13Message.h"
#include "protocol/RecordCodec.h"
#include "protocol/SnapshotMJ13Data.h"
#include "rules/MJ13TwoClient.h"
#include "scenes/sdl/SceneShot.h"
#include "table/Game.h"
#include "table/GameContent.h"
#include "table/TableLayout.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardTemplateBuilder.h"

namespace mj {
namespace {

class TableSnapshotScreenshotTest : public test::SceneShot {
 protected:
  void SetUp() override {
    test::SceneShot::SetUp();
    if (HasFatalFailure()) return;
    CardTemplateBuilder::RegisterAll(world_->resources());
    game_ = &GameContent::Build(*world_, world_->CreateObject("Game"), ps_);
    Frames();
    for (SceneObject* d : {game_->exitDialog, game_->conErrDialog}) d->SetActive(false);
  }

  // Seven cards and two melds each, thirteen discards each, three indicators; the opponent's
  // cards face down.
  static SnapshotMJ13Data MidHand() {
    SnapshotMJ13Data d;
    d.Phase = SnapshotMJ13Data::TURN;
    d.Waiting = 1;
    d.SecondsLeft = 12;
    d.LiveCount = 30;
    d.RightCards = {5, 6, 7};
    auto& me = d.Data[0];
    me.HandCards = {0, 0, 0, 0, 0, 0, 2, 3, 4, 12, 13, 21, 35};  // sorted, empty places first
    me.EPGCards = {5, 6, 7, 31, 31, 31};
    me.EPGList = {MJ13TwoClient::CHOW, MJ13TwoClient::PONG, 0, 0};
    me.EPGCardid = 6;
    me.EPGListid = 2;
    auto& them = d.Data[1];
    them.HandCards = {0, 0, 0, 0, 0, 0, 37, 37, 37, 37, 37, 37, 37};
    them.PickCard = 37;
    them.EPGCards = {24, 25, 26, 33, 33, 33};
    them.EPGList = {MJ13TwoClient::CHOW, MJ13TwoClient::PONG, 0, 0};
    them.EPGCardid = 6;
    them.EPGListid = 2;
    const std::vector<std::uint8_t> seas = {1, 11, 21, 31, 32, 33, 34, 35, 36, 37, 8, 18, 28};
    for (auto* side : {&me, &them}) {
      std::copy(seas.begin(), seas.end(), side->PoolCards.begin());
      side->PoolAddidx = static_cast<std::uint8_t>(seas.size());
    }
    return d;
  }

  static bool Shown(const CardObj* card) { return card->object().activeInHierarchy(); }

  NetService ps_;
  Game* game_ = nullptr;
};

TEST_F(TableSnapshotScreenshotTest, TheHandIsOnTheClothWithoutADeal) {
  ParameterTable event;
  event.Emplace<std::uint8_t>(0, static_cast<std::uint8_t>(ServerMJ13Code::SNAPSHOT));
  event.Emplace<NestedTable>(1, RecordCodec::Encode(MidHand()));
  game_->RecvMJData.Push(event);
  Frames();
  ASSERT_EQ(game_->m_Turn.State, Game::GAME_WAIT);
  Keep("table-snapshot");
  ExpectCovered();
  const TableLayout& layout = *game_->m_Layout;
  for (std::size_t i = 0; i < 13; ++i) {
    EXPECT_EQ(Shown(layout.CardList()[i]), i >= 6) << "my card " << i;
    EXPECT_EQ(Shown(layout.CardEList()[i]), i >= 6) << "opponent's card " << i;
  }
  for (std::size_t i = 6; i < 13; ++i) {
    EXPECT_EQ(layout.CardEList()[i]->picture()->name(), layout.HandECard()->picture()->name())
        << "the opponent's cards are all backs";
  }
  EXPECT_TRUE(Shown(layout.HandECard()));
  for (std::size_t i = 0; i < 13; ++i) {
    EXPECT_TRUE(Shown(layout.SeaCard()[i])) << "my discard " << i;
    EXPECT_TRUE(Shown(layout.SeaECard()[i])) << "opponent's discard " << i;
  }
  // Every card in use on the screen, the treasure row where the deal slides it.
  std::vector<CardObj*> cards;
  layout.object().GetComponentsInChildren(cards, true);
  for (const CardObj* card : cards) {
    if (!card->object().activeInHierarchy()) continue;
    const SDL_Point c = Screen(card->object());
    EXPECT_TRUE(c.x >= 0 && c.x < kWidth && c.y >= 0 && c.y < kHeight)
        << card->object().name() << " at " << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace mj

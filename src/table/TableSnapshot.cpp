#include "table/TableSnapshot.h"

#include <algorithm>
#include <cstddef>

#include "engine/SceneObject.h"
#include "protocol/SnapshotMJ13Data.h"
#include "table/ITableScene.h"
#include "table/TableLayout.h"
#include "table/TableTurn.h"
#include "table/overlays/CardAnimate.h"
#include "table/overlays/CardObj.h"
#include "table/overlays/CardPosture.h"
#include "table/overlays/ICardClickSound.h"

namespace mj {
namespace {

using enum CARD_POSTURE;

struct Silent : ICardClickSound {
  void SoundCardClick() override {}
};

// The deal's end on the table at once and silently: the cards where it leaves them, the
// treasure row moved in. The redraws that follow put the snapshot's cards on top.
void DealAtOnce(TableLayout& layout) {
  // A table already dealt (a second snapshot) has its row in place.
  const auto mine = layout.CardList();
  if (std::any_of(mine.begin(), mine.end(),
                  [](const CardObj* c) { return c->object().activeSelf(); })) {
    return;
  }
  CardAnimate deal;
  Silent silent;
  deal.StartDeal();
  constexpr float kLongerThanAnyStep = 10.0f;
  for (int step = 0; step < 1000; ++step) {
    if (deal.DealUpdate(layout.CardList(), layout.CardEList(), layout.TreasureCard(),
                        kLongerThanAnyStep, silent)) {
      return;
    }
  }
}

}  // namespace

void TableSnapshot::Apply(const SnapshotMJ13Data& d) {
  turn_.m_Player = {};
  for (std::size_t p = 0; p < 2; ++p) turn_.m_Player[p].TakeSide(d.Data[p]);
  // A hand joined midway has no deal to hold the seal's promise against.
  turn_.m_SeedCommitment.reset();
  turn_.m_HandFair.reset();
  turn_.m_checkData.reset();
  // The count goes on from the server's, with the kongs already made in it.
  turn_.m_WallBase = d.LiveCount - turn_.Kongs();
  turn_.m_WallDraws = 0;

  auto& me = turn_.m_Player[0];
  const auto& opponent = turn_.m_Player[1];
  DealAtOnce(layout_);
  layout_.ReSizeMyCard(me, STAND);
  layout_.ReSizeMyEGP(me);
  const bool faceUp = turn_.AnyReady();
  layout_.ReSizeECard(opponent, faceUp ? INVERTED : STAND, !faceUp);
  layout_.ReSizeEEGP(opponent, faceUp);
  layout_.ReSizeAllSea(me, opponent);

  turn_.TreasureID = 0;
  for (std::uint8_t code : d.RightCards) {
    if (code == 0 || turn_.TreasureID >= TableLayout::kTreasureCards) break;
    layout_.TurnTreasure(turn_.TreasureID++, code);
  }

  for (int side : {ITableScene::kMe, ITableScene::kOpponent}) {
    const bool ready = turn_.m_Player[static_cast<std::size_t>(side)].TingMarkFlg != 0;
    const bool shown = scene_.TingmarkShown(side);
    if (ready && !shown) scene_.ShowTingmark(side);
    if (!ready && shown) scene_.HideTingmark(side);
  }
  if (me.TingMarkFlg != 0) {
    const auto count =
        std::count_if(d.TingList.begin(), d.TingList.end(), [](std::uint8_t c) { return c != 0; });
    if (count > 0) scene_.ShowTingBox(static_cast<std::uint8_t>(count), d.TingList);
  }
  // The button counts down from a fresh table; it has no other way in.
  for (std::uint8_t i = 0; i < d.DondenCount; ++i) scene_.DondenSubCount();

  scene_.TimeCount(0);
  turn_.m_Time = 0.0f;
  turn_.State = TableTurn::GAME_WAIT;
}

}  // namespace mj

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "TableHandFixture.h"
#include "engine/TextLabel.h"
#include "protocol/ChangeMJ13Data.h"
#include "protocol/DondenMJ13Data.h"
#include "protocol/EndMJ13Data.h"
#include "protocol/LizhMJ13Data.h"
#include "protocol/MagicMJ13Data.h"
#include "protocol/OpportunityMJ13Data.h"
#include "protocol/RecordCodec.h"
#include "protocol/StartMJ13Data.h"
#include "table/overlays/AccEndDialog.h"
#include "table/overlays/ComDialog.h"
#include "table/overlays/DondenBtn.h"
#include "table/overlays/EndText.h"
#include "table/overlays/LastOpportunity.h"
#include "table/overlays/MagicBox.h"
#include "table/overlays/Reciprocal.h"
#include "table/overlays/TingBox.h"
#include "table/overlays/UiCanvas.h"

namespace mj {
namespace {

using enum CARD_POSTURE;
using test::ServerScript;
using V = std::vector<std::uint8_t>;
using S = SelectMJ13Data;

constexpr auto kOwn = ClientMJ13Code::OWN_TURN;
constexpr auto kAnswer = ClientMJ13Code::ANSWER;

class TableHandTest : public TableHandFixture {
 protected:
  ComDialog& dialog() { return *game->cmdDialog; }
  Button* Action(std::size_t i) { return dialog().actionButtons()[i]; }
  const TableLayout& layout() { return *game->m_Layout; }
};

StartMJ13Data Deal(std::array<std::uint8_t, 13> cards, std::uint8_t treasure) {
  StartMJ13Data d;
  d.HandCards[0] = cards;
  d.RightCard = treasure;
  return d;
}

// One hand by touches: the deal and an exchange of three, discards on both sides, a pong, a
// chow picked from three, a concealed and an added kong, a ready declaration with two allowed
// discards and a win on a drawn card, then the tally, the release and the bet table.
TEST_F(TableHandTest, AWholeHandPlayedByTouches) {
  ChangeMJ13Data marked;
  marked.pos_card = {1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  ChangeMJ13Data exchanged;
  exchanged.pos_card = {5, 5, 13, 14, 16, 17, 22, 22, 5, 31, 33, 35, 37};
  CheckMJ13Data pong = Offered(22);
  pong.PongValue = 22;
  CheckMJ13Data chow = Offered(15);
  chow.EatCount = 3;
  chow.EatValue = {13, 14, 14, 16, 16, 17};
  CheckMJ13Data concealed = Drawn(5);
  concealed.GangCount = 1;
  concealed.GangValue = {5, 0, 0, 0};
  CheckMJ13Data added = Drawn(22);
  added.GangCount = 1;
  added.GangValue = {22, 0, 0, 0};
  added.GangKind = {2, 0, 0, 0};
  added.MGang = {1, 0, 0, 0};
  CheckMJ13Data ready = Drawn(18);
  ready.TingSelectCnt = 2;
  ready.TingSelectPos[11] = 1;
  ready.TingSelectPos[12] = 1;
  LizhMJ13Data box;
  box.RightCard = 14;
  box.TingList[0] = 36;
  CheckMJ13Data win = Drawn(36);
  win.canHu = true;
  EndMJ13Data end;
  end.HuPick = true;
  end.HuCount = 2;
  end.HUStringID[0] = 1;
  end.HUStringID[1] = 2;
  end.HUTi[0] = 1;
  end.HUTi[1] = 2;
  end.Data[0].HandCards = {0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 17, 18, 36};
  end.Data[0].PickCard = 36;
  end.Data[1].HandCards = {1, 1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 19, 19};
  end.LRight = {22, 10, 0, 0, 0};

  ServerScript script;
  script.ExpectReady(5)
      .SendTable(ServerMJ13Code::START,
                 Deal({37, 2, 33, 9, 13, 22, 14, 16, 35, 17, 22, 27, 31}, 26))
      .ExpectTable(ClientMJ13Code::CHANGE, marked, 20 * kSecond)  // 2
      .SendTable(ServerMJ13Code::CHANGE, exchanged)
      .SendTable(ServerMJ13Code::CHECK, Drawn(36))
      .ExpectTable(kOwn, Choice(S::DISCARD, 35), 20 * kSecond)  // 5
      .SendTable(ServerMJ13Code::TIPS, OpponentDraws(19))
      .SendTable(ServerMJ13Code::TIPS, OpponentDiscards(22, 4))
      .SendTable(ServerMJ13Code::CHECK, pong)
      .ExpectTable(kAnswer, Choice(S::PONG, 31), 20 * kSecond)  // 9
      .SendTable(ServerMJ13Code::TIPS, OpponentDraws(28))
      .SendTable(ServerMJ13Code::TIPS, OpponentDiscards(15, 13))
      .SendTable(ServerMJ13Code::CHECK, chow)
      .ExpectTable(kAnswer, Choice(S::CHOW, 1, 33), 20 * kSecond)  // 13
      .SendTable(ServerMJ13Code::TIPS, OpponentDraws(29))
      .SendTable(ServerMJ13Code::TIPS, OpponentDiscards(29, 2))
      .SendTable(ServerMJ13Code::CHECK, Offered(29))
      .ExpectTable(kAnswer, Choice(S::PASS))  // 17
      .SendTable(ServerMJ13Code::CHECK, concealed)
      .ExpectTable(kOwn, Choice(S::KONG, 0), 20 * kSecond)  // 19
      .SendTable(ServerMJ13Code::CHECK, added)
      .ExpectTable(kOwn, Choice(S::KONG, 0), 20 * kSecond)  // 21
      .SendTable(ServerMJ13Code::CHECK, ready)
      .ExpectTable(kOwn, Choice(S::READY, 37), 20 * kSecond)  // 23
      .SendTable(ServerMJ13Code::LIZH, box)
      .SendTable(ServerMJ13Code::TIPS, OpponentDraws(11))
      .SendTable(ServerMJ13Code::TIPS, OpponentDiscards(11, 13))
      .SendTable(ServerMJ13Code::CHECK, win)
      .ExpectTable(kOwn, Choice(S::WIN), 20 * kSecond)  // 28
      .SendTable(ServerMJ13Code::END, end)
      .SendAccess(5, false, 900, 8, 3);
  GameDataManager::g_bet = 100;
  GameDataManager::g_score = 600;  // the wallet at the table's start
  Play(std::move(script));

  // The deal, sorted once its animation is over; the first treasure card face up.
  ASSERT_TRUE(UntilState(Game::GAME_CHANGE));
  EXPECT_EQ(MyHand(), (V{2, 9, 13, 14, 16, 17, 22, 22, 27, 31, 33, 35, 37}));
  EXPECT_EQ(layout().TreasureCard()[0]->GetCard(), 26);
  EXPECT_EQ(layout().TreasureCard()[0]->getPosture(), INVERTED);
  EXPECT_TRUE(dialog().changeMes()->activeInHierarchy());
  EXPECT_EQ(game->TimeBox->seconds(), 8);
  for (const CardObj* e : layout().CardEList()) EXPECT_EQ(Face(e), FaceOf(STAND, 0));

  // Three marked, one marked and unmarked again; the close button sends the marks.
  for (int p : {0, 1, 8, 3, 3}) TouchArea(p);
  EXPECT_EQ(layout().CardList()[0]->getPosture(), INVERTED);
  EXPECT_EQ(layout().CardList()[3]->getPosture(), STAND);
  EXPECT_EQ(layout().CardList()[3]->GetCard(), 14);
  TouchDialogButton("CloseBtn");
  ASSERT_TRUE(UntilState(Game::GAME_PICKSELECT));
  EXPECT_EQ(MyHand(), (V{5, 5, 5, 13, 14, 16, 17, 22, 22, 31, 33, 35, 37}));
  EXPECT_TRUE(Shown(layout().HandCard()));
  EXPECT_EQ(layout().HandCard()->GetCard(), 36);
  EXPECT_TRUE(game->m_DondenBtn->object().activeSelf());

  // A first touch raises, a touch on another card moves the choice, a second touch discards.
  TouchArea(12);
  TouchArea(11);
  EXPECT_TRUE(Raised(layout().CardList()[11]));
  EXPECT_FALSE(Raised(layout().CardList()[12]));
  EXPECT_EQ(State(), Game::GAME_PICKSELECT);
  TouchArea(11);
  ASSERT_TRUE(UntilStep(6));
  EXPECT_EQ(layout().SeaCard()[0]->GetCard(), 35);
  EXPECT_FALSE(Shown(layout().HandCard()));
  EXPECT_FALSE(game->m_DondenBtn->object().activeSelf());
  EXPECT_EQ(MyHand(), (V{5, 5, 5, 13, 14, 16, 17, 22, 22, 31, 33, 36, 37}));

  // The opponent's discard from the hand is offered for a pong.
  ASSERT_TRUE(UntilState(Game::MENU_SELECT));
  EXPECT_EQ(layout().SeaECard()[0]->GetCard(), 22);
  EXPECT_TRUE(Action(1)->interactable());
  EXPECT_FALSE(Action(0)->interactable());
  TouchButton(Action(1));
  EXPECT_EQ(State(), Game::GAME_PONG_OUT_SELECT);
  EXPECT_FALSE(Shown(layout().SeaECard()[0]));
  EXPECT_EQ(MyHand(), (V{0, 0, 5, 5, 5, 13, 14, 16, 17, 31, 33, 36, 37}));
  TouchArea(9);
  ASSERT_TRUE(UntilStep(10));

  // A chow with three variants: the picker, then the second variant and a discard.
  ASSERT_TRUE(UntilState(Game::MENU_SELECT));
  TouchButton(Action(0));
  for (const Button* variant : dialog().eatButtons()) {
    EXPECT_TRUE(variant->object().activeInHierarchy());
  }
  TouchButton(dialog().eatButtons()[1]);
  EXPECT_EQ(State(), Game::GAME_OUT_SELECT);
  EXPECT_EQ(MyHand(), (V{0, 0, 0, 0, 0, 5, 5, 5, 13, 17, 33, 36, 37}));
  TouchArea(10);
  ASSERT_TRUE(UntilStep(14));

  // A discard with nothing to claim is passed without a touch; then the two kongs.
  ASSERT_TRUE(UntilStep(18));
  ASSERT_TRUE(UntilState(Game::MENU_SELECT));
  TouchButton(Action(2));
  ASSERT_TRUE(UntilStep(20));
  EXPECT_EQ(MyHand(), (V{0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 17, 36, 37}));
  ASSERT_TRUE(UntilState(Game::MENU_SELECT));
  TouchButton(Action(2));
  ASSERT_TRUE(UntilStep(22));
  const auto& me = game->m_Turn.m_Player[0];
  EXPECT_EQ(me.EPGCardid, 11);
  EXPECT_EQ(me.EPGList,
            (std::array<std::uint8_t, 4>{MJ13TwoClient::EXPOSED_KONG, MJ13TwoClient::CHOW,
                                         MJ13TwoClient::CONCEALED_KONG, 0}));
  // The concealed kong shows one of its four as a back.
  EXPECT_EQ(Face(layout().EatCard()[9]), FaceOf(INVERTED, 0));
  EXPECT_EQ(Face(layout().EatCard()[8]), FaceOf(INVERTED, 5));

  // Ready with two allowed discards: both are raised, another card is refused.
  ASSERT_TRUE(UntilState(Game::MENU_SELECT));
  TouchButton(Action(3));
  EXPECT_EQ(State(), Game::GAME_TING_SELECT);
  EXPECT_TRUE(Raised(layout().CardList()[11]));
  EXPECT_TRUE(Raised(layout().CardList()[12]));
  EXPECT_FALSE(Raised(layout().CardList()[10]));
  TouchArea(10);
  EXPECT_EQ(State(), Game::GAME_TING_SELECT);
  TouchArea(12);
  ASSERT_TRUE(UntilStep(24));
  EXPECT_TRUE(game->m_Tingmark->activeSelf());

  // The ready box and a second treasure card; the opponent's draw now shows its face.
  ASSERT_TRUE(UntilState(Game::GAME_WAIT_E_PICK));
  EXPECT_TRUE(game->m_TingBox->object().activeSelf());
  EXPECT_EQ(layout().TreasureCard()[1]->GetCard(), 14);
  EXPECT_EQ(Face(layout().HandECard()), FaceOf(INVERTED, 11));

  // The win on the drawn card, the word, the tally counting the coins.
  ASSERT_TRUE(UntilState(Game::MENU_SELECT));
  EXPECT_EQ(game->m_Turn.stateSave, Game::GAME_TING_OUTCARD);
  TouchButton(Action(4));
  ASSERT_TRUE(UntilState(Game::GAME_SHOWENDTEXT));
  EXPECT_EQ(UiCanvas::TextOf(game->m_EndText->object())->text(), "自摸");
  EXPECT_EQ(UiCanvas::TextOf(*game->m_EndText->object().FindChild("Who"))->text(), "你胡牌了");
  EXPECT_EQ(layout().TreasureCard()[5]->GetCard(), 22);
  EXPECT_FLOAT_EQ(layout().TreasureCard()[5]->object().localPosition().y,
                  TableLayout::kLowerTreasureY);
  EXPECT_EQ(Face(layout().CardEList()[0]), FaceOf(INVERTED, 1));  // the opponent's, face up
  ASSERT_TRUE(UntilState(Game::GAME_END));
  ASSERT_TRUE(Until([&] { return game->m_AccEndDialog->stage() == AccEndDialog::END; }));
  EXPECT_GT(game->m_AccEndDialog->winScore(), 0);
  EXPECT_EQ(game->m_AccEndDialog->winValue(), game->m_AccEndDialog->winScore());

  // The release: the player state, and the tally's exit asks for the bet table.
  ASSERT_TRUE(ScriptDone());
  ASSERT_TRUE(Until([&] { return game->cantoOdds.load(); }));
  EXPECT_EQ(GameDataManager::g_maxBet, 5);
  EXPECT_EQ(GameDataManager::g_score, 900);
  EXPECT_EQ(GameDataManager::g_goldcoin, 8);
  EXPECT_EQ(GameDataManager::g_giftSilverCoin, 3);
  EXPECT_EQ(State(), Game::GAME_END);  // a won hand waits for the tally's exit
  EXPECT_EQ(ad.shown, 0);
  // The tally says whose win it was and, with the wallet, what it moved.
  EXPECT_EQ(UiCanvas::TextOf(*game->m_AccEndDialog->WhoText)->text(), "你胡牌了");
  ASSERT_TRUE(Until([&] { return game->m_AccEndDialog->MovedText->activeSelf(); }));
  EXPECT_EQ(UiCanvas::TextOf(*game->m_AccEndDialog->MovedText)->text(), "銀幣 +300");
  const SceneObject* exit = game->m_AccEndDialog->object().FindDescendant("ExitBtn");
  ASSERT_NE(exit, nullptr);
  TouchButton(exit->GetComponent<Button>());
  EXPECT_EQ(State(), Game::GAME_EXIT);
  EXPECT_EQ(ad.shown, 1);
  EXPECT_EQ(game->m_gotoScene(), Scenes::Odds);
}

// The frames between two operations the client sent.
std::uint64_t FramesBetween(const test::ScriptedServer& server, std::size_t from, std::size_t to) {
  return server.Received()[to].frame - server.Received()[from].frame;
}

// A player who touches nothing: each limit makes the choice, and a drawn hand leaves for the
// bet table by itself once the release has come.
TEST_F(TableHandTest, APlayerWhoTouchesNothingStillFinishesTheHand) {
  const StartMJ13Data deal = Deal({1, 2, 3, 5, 7, 9, 11, 14, 17, 22, 25, 31, 36}, 12);
  ChangeMJ13Data unmarked;
  ChangeMJ13Data same;
  same.pos_card = deal.HandCards[0];
  CheckMJ13Data pong = Offered(22);
  pong.PongValue = 22;
  CheckMJ13Data winOffered = Drawn(7);
  winOffered.canHu = true;
  MagicMJ13Data magic;
  magic.list[20] = true;  // 23
  magic.list[22] = true;  // 25
  OpportunityMJ13Data chance;
  chance.list = {3, 4, 5, 6, 7, 8, 9, 11, 12, 13};
  chance.HuNO = 5;
  EndMJ13Data drawnHand;

  ServerScript script;
  script.ExpectReady(5)
      .SendTable(ServerMJ13Code::START, deal)
      .ExpectTable(ClientMJ13Code::CHANGE, unmarked, 20 * kSecond)
      .SendTable(ServerMJ13Code::CHANGE, same)
      .SendTable(ServerMJ13Code::CHECK, Drawn(34))
      .ExpectTable(kOwn, Choice(S::DISCARD, 34), 12 * kSecond)
      .SendTable(ServerMJ13Code::TIPS, OpponentDraws(8))
      .SendTable(ServerMJ13Code::TIPS, OpponentDiscards(22, 3))
      .SendTable(ServerMJ13Code::CHECK, pong)
      .ExpectTable(kAnswer, Choice(S::PASS), 12 * kSecond)
      .SendTable(ServerMJ13Code::CHECK, winOffered)
      .ExpectTable(kOwn, Choice(S::DISCARD, 7), 12 * kSecond)
      .SendTable(ServerMJ13Code::MAGIC, magic)
      .Expect(test::ExpectedOperation::TableWhere<MagicMJ13Data>(
                  ClientMJ13Code::MAGIC,
                  [](const MagicMJ13Data& m) { return m.card == 23 || m.card == 25; },
                  "one of the cards offered"),
              22 * kSecond)
      .SendTable(ServerMJ13Code::OPPORTUNITY, chance)
      .ExpectTable(ClientMJ13Code::OPPORTUNITY, OpportunityMJ13Data{}, 12 * kSecond)
      .SendTable(ServerMJ13Code::END, drawnHand)
      .SendAccess(5, false, 900, 8, 3);
  Play(std::move(script));
  ASSERT_TRUE(ScriptDone(120 * kSecond));
  ASSERT_TRUE(UntilState(Game::GAME_EXIT, 10 * kSecond));
  EXPECT_EQ(UiCanvas::TextOf(game->m_EndText->object())->text(), "流局");
  EXPECT_EQ(ad.shown, 1);
  EXPECT_EQ(game->m_gotoScene(), Scenes::Odds);

  // Each choice came when its limit ran out, not before: the exchange 8 s after the deal's
  // animation, the discard 10 s after the exchange, the pass when the menu's 10 s were over,
  // the discard of the drawn card on the frame after its menu ran out, both magic steps, the
  // last opportunity.
  const auto& got = server->Received();
  ASSERT_EQ(got.size(), 7u);
  EXPECT_NEAR(static_cast<double>(FramesBetween(*server, 1, 2)), 10.0 * kSecond, 10.0);
  // (after the opponent's two pauses of 0.3 s)
  EXPECT_NEAR(static_cast<double>(FramesBetween(*server, 2, 3)), 10.6 * kSecond, 10.0);
  EXPECT_NEAR(static_cast<double>(FramesBetween(*server, 3, 4)), 10.0 * kSecond, 10.0);
  EXPECT_NEAR(static_cast<double>(FramesBetween(*server, 4, 5)), 20.0 * kSecond, 10.0);
  EXPECT_NEAR(static_cast<double>(FramesBetween(*server, 5, 6)), 10.0 * kSecond, 10.0);
}

// The special choices by touch: a donden exchange from the button, a magic choice stopped on
// both reels, a last opportunity turned up to its winning card.
TEST_F(TableHandTest, DondenMagicAndLastOpportunityByTouch) {
  const StartMJ13Data deal = Deal({1, 2, 3, 5, 7, 9, 11, 14, 17, 22, 25, 31, 36}, 12);
  ChangeMJ13Data same;
  same.pos_card = deal.HandCards[0];
  DondenMJ13Data donden;
  donden.Data[0].HandCards = {4, 4, 6, 8, 12, 13, 15, 18, 19, 24, 26, 32, 33};
  donden.Data[0].PoolCards[0] = 21;
  donden.Data[0].PoolAddidx = 1;
  donden.Data[1].HandCards = {1, 2, 3, 5, 7, 9, 11, 14, 17, 22, 25, 31, 36};
  donden.Data[1].TingMarkFlg = 1;
  MagicMJ13Data magic;
  magic.list[20] = true;  // 23, the only card offered
  MagicMJ13Data chosen;
  chosen.card = 23;
  OpportunityMJ13Data chance;
  chance.list = {3, 4, 5, 6, 7, 8, 9, 11, 12, 13};
  chance.HuNO = 1;

  ServerScript script;
  script.ExpectReady(5)
      .SendTable(ServerMJ13Code::START, deal)
      .ExpectTable(ClientMJ13Code::CHANGE, ChangeMJ13Data{}, 20 * kSecond)
      .SendTable(ServerMJ13Code::CHANGE, same)
      .SendTable(ServerMJ13Code::CHECK, Drawn(34))
      .ExpectTable(ClientMJ13Code::DONDEN, Choice(S::DONDEN), 20 * kSecond)  // 5
      .SendTable(ServerMJ13Code::DONDEN, donden)
      .SendTable(ServerMJ13Code::MAGIC, magic)
      .ExpectTable(ClientMJ13Code::MAGIC, chosen, 20 * kSecond)  // 8
      .SendTable(ServerMJ13Code::OPPORTUNITY, chance)
      .ExpectTable(ClientMJ13Code::OPPORTUNITY, OpportunityMJ13Data{}, 20 * kSecond);
  Play(std::move(script));
  ASSERT_TRUE(UntilState(Game::GAME_CHANGE));
  TouchDialogButton("CloseBtn");
  ASSERT_TRUE(UntilState(Game::GAME_PICKSELECT));

  const std::uint8_t exchangesLeft = game->m_DondenBtn->count();
  TouchButton(game->m_DondenBtn->object().GetComponent<Button>());
  ASSERT_TRUE(UntilState(Game::GAME_DONDEN));
  EXPECT_EQ(game->m_DondenBtn->count(), exchangesLeft - 1);
  EXPECT_EQ(MyHand(), (V{4, 4, 6, 8, 12, 13, 15, 18, 19, 24, 26, 32, 33}));
  EXPECT_EQ(Face(layout().SeaCard()[0]), FaceOf(INVERTED, 21));
  EXPECT_TRUE(game->m_ETingmark->activeSelf());
  EXPECT_EQ(Face(layout().CardEList()[0]), FaceOf(INVERTED, 1));  // a ready opponent shows

  // The magic box waits for the two stops, far inside its limits.
  ASSERT_TRUE(UntilState(Game::GAME_MAGIC0));
  const SceneObject& box = game->m_MagicBox->object();
  Frames(kSecond);
  Touch(*box.FindChild(std::to_string(MagicBox::kKindStopTarget)));
  ASSERT_TRUE(UntilState(Game::GAME_MAGIC1, 5));
  Frames(kSecond);
  Touch(*box.FindChild(std::to_string(MagicBox::kCardStopTarget)));
  ASSERT_TRUE(UntilStep(9, 2 * kSecond));  // the stopped card holds a moment
  EXPECT_FALSE(box.activeSelf());

  // Two turn-ups, the second wins: the draw ends a second after the rest is shown.
  ASSERT_TRUE(UntilState(Game::GAME_OPPORTUNITY));
  LastOpportunity& draw = *game->m_LastOpportunity;
  for (int p : {7, 2})
    Touch(*draw.object().FindDescendant(std::to_string(LastOpportunity::kFirstTarget + p)));
  EXPECT_EQ(Face(draw.place(7)), FaceOf(STAND, 3));
  EXPECT_EQ(Face(draw.place(2)), FaceOf(STAND, 4));
  ASSERT_TRUE(UntilState(Game::GAME_WAIT, 2 * kSecond));
  ASSERT_TRUE(ScriptDone());
}

// The start of every hand below: the deal, an exchange closed at once, and a draw of 34 with
// nothing offered; the player is then in the turn after a draw.
ServerScript& DealAndDraw(ServerScript& script, const StartMJ13Data& deal) {
  ChangeMJ13Data same;
  same.pos_card = deal.HandCards[0];
  return script.ExpectReady(5)
      .SendTable(ServerMJ13Code::START, deal)
      .ExpectTable(ClientMJ13Code::CHANGE, ChangeMJ13Data{}, 20 * TableHandFixture::kSecond)
      .SendTable(ServerMJ13Code::CHANGE, same)
      .SendTable(ServerMJ13Code::CHECK, Drawn(34));
}
constexpr std::size_t kDrawnStep = 5;  // the script step after DealAndDraw

const StartMJ13Data kDeal = Deal({1, 2, 3, 5, 7, 9, 11, 14, 17, 22, 25, 31, 36}, 12);
const V kSorted{1, 2, 3, 5, 7, 9, 11, 14, 17, 22, 25, 31, 36};

class TableHandBreakTest : public TableHandTest {
 protected:
  void PlayToTheDraw(ServerScript script) {
    Play(std::move(script));
    ASSERT_TRUE(UntilState(Game::GAME_CHANGE));
    TouchDialogButton("CloseBtn");
    ASSERT_TRUE(UntilState(Game::GAME_PICKSELECT));
  }
  // The drawn card chosen and discarded.
  void DiscardDrawnCard() {
    TouchArea(TableLayout::kDrawnCardTouch);
    TouchArea(TableLayout::kDrawnCardTouch);
  }
};

// The link lost in the middle of a turn: the error dialog stays up, the player's touches still
// act on the table but nothing goes out, and the dialog's control leads to sign-in.
TEST_F(TableHandBreakTest, ALostLinkShowsTheErrorDialogWhoseControlLeadsToSignIn) {
  ServerScript script;
  DealAndDraw(script, kDeal).Wait(10).Drop();
  PlayToTheDraw(std::move(script));
  ASSERT_TRUE(Until([&] { return game->conErrDialog->activeSelf(); }, 5 * kSecond));
  ASSERT_TRUE(ScriptDone(5));
  const std::size_t sent = Sent();
  EXPECT_EQ(State(), Game::GAME_PICKSELECT);  // the hand stays where it was

  DiscardDrawnCard();
  EXPECT_EQ(State(), Game::GAME_WAIT);
  EXPECT_EQ(Face(layout().SeaCard()[0]), FaceOf(INVERTED, 34));
  game->conErrDialog->SetActive(false);
  Frames(2 * kSecond);
  EXPECT_TRUE(game->conErrDialog->activeSelf());  // shown again on every frame
  EXPECT_EQ(Sent(), sent);
  EXPECT_FALSE(server->Failed());

  TouchButton(GameContent::ConfirmButton(*game->conErrDialog));
  EXPECT_EQ(ad.shown, 0);  // no interstitial after a connection error
  EXPECT_EQ(game->m_gotoScene(), Scenes::Login);
}

// Records that do not decode, envelopes without a code or a record, and records about this
// player's own moves are dropped in turn, one log line for each that is broken; the hand goes
// on with the next good one. A check arriving during a choice waits for it to end.
TEST_F(TableHandBreakTest, BrokenAndMisplacedRecordsAreDroppedAndPlayGoesOn) {
  TipsMJ13Data myDiscard = OpponentDiscards(14, 7);
  myDiscard.pid = 0;
  SelectMJ13Data myPong = Choice(S::PONG, 22);
  ParameterTable checkWithByteHu = RecordCodec::Encode(Drawn(35));
  checkWithByteHu.Set(10, std::uint8_t{1});

  ServerScript script;
  DealAndDraw(script, kDeal)
      .SendTable(ServerMJ13Code::CHECK, Drawn(35))  // while the player still holds 34
      .ExpectTable(kOwn, Choice(S::DISCARD, 34), 20 * kSecond)
      .SendTable(ServerMJ13Code::CHECK, ParameterTable{{1, std::uint8_t{5}}})
      .SendTable(ServerMJ13Code::CHECK, checkWithByteHu)
      .SendTable(ServerMJ13Code::TIPS, OpponentDiscards(9, 20))
      .Send(MJ13Message::kEventCode, ParameterTable{{0, std::uint8_t{4}}})
      .Send(MJ13Message::kEventCode,
            ParameterTable{{0, std::int32_t{4}}, {1, NestedTable(RecordCodec::Encode(Drawn(8)))}})
      .SendTable(ServerMJ13Code::TIPS, myDiscard)
      .SendTable(ServerMJ13Code::SELECT, myPong)
      .SendTable(static_cast<ServerMJ13Code>(11), Choice(S::DISCARD, 9))
      .SendTable(ServerMJ13Code::TIPS, OpponentDiscards(19, 13))
      .SendTable(ServerMJ13Code::CHECK, Drawn(36))
      .ExpectTable(kOwn, Choice(S::DISCARD, 35), 20 * kSecond)
      .ExpectTable(kOwn, Choice(S::DISCARD, 36), 20 * kSecond);
  PlayToTheDraw(std::move(script));
  ASSERT_TRUE(UntilStep(kDrawnStep + 1));
  Frames(10);
  EXPECT_EQ(State(), Game::GAME_PICKSELECT);
  EXPECT_EQ(layout().HandCard()->GetCard(), 34);  // the early check has not touched the turn

  const std::size_t before = Log().size();
  DiscardDrawnCard();
  ASSERT_TRUE(UntilState(Game::GAME_PICKSELECT));
  EXPECT_EQ(layout().HandCard()->GetCard(), 35);
  DiscardDrawnCard();

  // The good records behind the broken ones still arrive: the opponent's discard, then a draw.
  ASSERT_TRUE(UntilState(Game::GAME_PICKSELECT));
  EXPECT_EQ(layout().HandCard()->GetCard(), 36);
  EXPECT_EQ(Face(layout().SeaECard()[0]), FaceOf(INVERTED, 19));
  EXPECT_FALSE(Shown(layout().SeaECard()[1]));
  EXPECT_EQ(game->m_Turn.m_Player[1].EPGCardid, 0);
  EXPECT_EQ(MyHand(), kSorted);
  DiscardDrawnCard();
  ASSERT_TRUE(ScriptDone());
  EXPECT_EQ(Log().size() - before, 5u);
  EXPECT_EQ(LogLines("table message 4 dropped: bad record"), 2u);
  EXPECT_EQ(LogLines("table message 13 dropped: bad record"), 1u);
  EXPECT_EQ(LogLines("table message dropped: no code or record"), 2u);
}

// Paused after a discard for longer than a turn's limit: the pump thread keeps the link and
// queues what the server sends; nothing is applied until the app resumes, then everything in
// order, and the table ends in the player's new turn with a fresh clock.
TEST_F(TableHandBreakTest, APauseLongerThanALimitKeepsTheLinkAndAppliesTheQueueInOrder) {
  ServerScript script;
  DealAndDraw(script, kDeal)
      .ExpectTable(kOwn, Choice(S::DISCARD, 34), 20 * kSecond)
      .Wait(5)  // the app is paused meanwhile
      .SendTable(ServerMJ13Code::TIPS, OpponentDraws(8))
      .SendTable(ServerMJ13Code::TIPS, OpponentDiscards(22, 3))
      .SendTable(ServerMJ13Code::CHECK, Offered(22))
      .SendTable(ServerMJ13Code::TIPS, OpponentDraws(9))
      .SendTable(ServerMJ13Code::TIPS, OpponentDiscards(9, 13))
      .SendTable(ServerMJ13Code::CHECK, Drawn(35))
      .ExpectTable(kAnswer, Choice(S::PASS), 60 * kSecond)
      .ExpectTable(kOwn, Choice(S::DISCARD, 35), 20 * kSecond);
  PlayToTheDraw(std::move(script));
  DiscardDrawnCard();
  ASSERT_TRUE(UntilStep(kDrawnStep + 1));

  run.backend().SetPaused(true);
  run.Step();  // the pause reaches the scene; from here on only the pump thread pumps
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (game->RecvMJData.size() < 6 && std::chrono::steady_clock::now() < until) {
    server->Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(game->RecvMJData.size(), 6u);
  EXPECT_EQ(State(), Game::GAME_WAIT);
  EXPECT_FALSE(Shown(layout().SeaECard()[0]));
  EXPECT_TRUE(server->ClientConnected());

  run.backend().SetPaused(false);
  run.Step(12.0f);  // the first frame after the pause comes late
  ASSERT_TRUE(UntilState(Game::GAME_PICKSELECT, 5 * kSecond));
  EXPECT_EQ(Face(layout().SeaECard()[0]), FaceOf(INVERTED, 22));
  EXPECT_EQ(Face(layout().SeaECard()[1]), FaceOf(INVERTED, 9));
  EXPECT_FALSE(Shown(layout().HandECard()));
  EXPECT_EQ(layout().HandCard()->GetCard(), 35);
  EXPECT_LT(game->m_Turn.m_Time, 1.0f);
  EXPECT_EQ(game->TimeBox->seconds(), 10);
  EXPECT_TRUE(game->RecvMJData.empty());
  EXPECT_FALSE(game->zuConErr);
  DiscardDrawnCard();
  ASSERT_TRUE(ScriptDone());
}

}  // namespace
}  // namespace mj

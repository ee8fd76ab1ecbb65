// What a load player answers to each table record, and what it calls a protocol error.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "LoadPlayer.h"
#include "protocol/ChangeMJ13Data.h"
#include "protocol/CheckMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "protocol/MagicMJ13Data.h"
#include "protocol/OpportunityMJ13Data.h"
#include "protocol/RecordCodec.h"
#include "protocol/SnapshotMJ13Data.h"
#include "protocol/StartMJ13Data.h"
#include "protocol/TableMoveRows.h"
#include "protocol/TipsMJ13Data.h"
#include "server/bots/TableBot.h"

namespace mj::load {
namespace {

using SC = ServerMJ13Code;

template <class R>
ParameterTable Event(SC code, const R& record) {
  return {{0, static_cast<std::uint8_t>(code)}, {1, NestedTable(RecordCodec::Encode(record))}};
}

CheckMJ13Data Drawn(std::uint8_t card) {
  CheckMJ13Data c;
  c.PickCard = card;
  return c;
}

StartMJ13Data Deal() {
  StartMJ13Data d;
  d.HandCards[0] = {1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 31, 35, 36};
  d.RightCard = 5;
  return d;
}

TEST(LoadPlayer, TheSimplePlayersAnswers) {
  CheckMJ13Data ready = Drawn(36);
  ready.TingSelectCnt = 1;
  ready.TingSelectPos[13] = 1;
  CheckMJ13Data readyElsewhere = Drawn(36);
  readyElsewhere.TingSelectCnt = 1;
  readyElsewhere.TingSelectPos[4] = 1;
  CheckMJ13Data selfWin = ready;
  selfWin.canHu = true;
  CheckMJ13Data offered;
  offered.OutCard = 7;
  offered.PongValue = 7;
  CheckMJ13Data offeredWin = offered;
  offeredWin.canHu = true;
  MagicMJ13Data magic;
  magic.list[12] = true;  // 4p
  magic.list[20] = true;
  MagicMJ13Data chosen;
  chosen.card = 14;
  struct Case {
    const char* what;
    ParameterTable event;
    std::optional<ParameterTable> answer;
    bool timed;
  };
  const Case cases[] = {
      {"the deal: no exchange", Event(SC::START, Deal()),
       TableMoveRows::Message(TableMove::kExchange, ChangeMJ13Data{}), false},
      {"a draw: discarded", Event(SC::CHECK, Drawn(36)),
       TableMoveRows::Select(TableMove::kDiscard, 36), false},
      {"ready with the drawn card", Event(SC::CHECK, ready),
       TableMoveRows::Select(TableMove::kDeclareReady, 36), false},
      {"ready only with a hand card: the draw discarded", Event(SC::CHECK, readyElsewhere),
       TableMoveRows::Select(TableMove::kDiscard, 36), false},
      {"a win on the own draw", Event(SC::CHECK, selfWin),
       TableMoveRows::Select(TableMove::kSelfWin), true},
      {"a discard on offer: passed", Event(SC::CHECK, offered),
       TableMoveRows::Select(TableMove::kPass), true},
      {"a discard that wins", Event(SC::CHECK, offeredWin),
       TableMoveRows::Select(TableMove::kClaimWin), true},
      {"the magic choice: the first card", Event(SC::MAGIC, magic),
       TableMoveRows::Message(TableMove::kMagic, chosen), true},
      {"the last opportunity", Event(SC::OPPORTUNITY, OpportunityMJ13Data{}),
       TableMoveRows::Message(TableMove::kOpportunity, OpportunityMJ13Data{}), true},
      {"the opponent's draw: nothing", Event(SC::TIPS, TipsMJ13Data{}), std::nullopt, false},
  };
  LoadPlayer player(LoadPlayer::Style::kSimple);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LoadPlayer::Step step = player.OnRecord(c.event);
    EXPECT_FALSE(step.malformed);
    EXPECT_EQ(step.answer, c.answer);
    EXPECT_EQ(step.timed, c.timed);
  }
}

// A hand starts with its deal or a snapshot and ends with its end record; a record that does
// not decode, of a code no client knows, or without its envelope is a protocol error and is
// not answered.
TEST(LoadPlayer, HandsStartAndEndAndBrokenRecordsAreErrors) {
  LoadPlayer player(LoadPlayer::Style::kSimple);
  EXPECT_TRUE(player.OnRecord(Event(SC::START, Deal())).handStarted);
  EXPECT_TRUE(player.OnRecord(Event(SC::SNAPSHOT, SnapshotMJ13Data{})).handStarted);
  EndMJ13Data end;
  end.HuPlayerID = 1;
  const LoadPlayer::Step ended = player.OnRecord(Event(SC::END, end));
  EXPECT_TRUE(ended.handEnded);
  EXPECT_EQ(ended.end, end);

  const ParameterTable broken{{0, std::int32_t{1}}};
  const ParameterTable errors[] = {
      {{0, static_cast<std::uint8_t>(SC::CHECK)}, {1, NestedTable(broken)}},
      {{0, static_cast<std::uint8_t>(SC::START)}, {1, NestedTable(broken)}},
      Event(static_cast<SC>(11), Drawn(3)),
      {{0, static_cast<std::uint8_t>(SC::CHECK)}},
  };
  for (const ParameterTable& event : errors) {
    const LoadPlayer::Step step = player.OnRecord(event);
    EXPECT_TRUE(step.malformed);
    EXPECT_FALSE(step.handStarted);
    EXPECT_FALSE(step.answer);
  }
}

// The bot player answers as the server's bot from the deal on; in a hand it joined from a
// snapshot, whose cards the bot has not followed, it gives the simple answers.
TEST(LoadPlayer, TheBotPlayerAnswersAsTheBotUnlessItCameBackToTheHand) {
  StartMJ13Data gaps;
  gaps.HandCards[0] = {1, 3, 5, 5, 7, 9, 12, 14, 16, 18, 22, 24, 26};
  LoadPlayer player(LoadPlayer::Style::kBot);
  server::TableBot bot;
  for (const ParameterTable& event : {Event(SC::START, gaps), Event(SC::CHECK, Drawn(37))}) {
    const std::vector<ParameterTable> want = bot.OnMessage(event);
    ASSERT_EQ(want.size(), 1u);
    EXPECT_EQ(player.OnRecord(event).answer, want.front());
  }
  player.OnRecord(Event(SC::SNAPSHOT, SnapshotMJ13Data{}));
  // A 2 to chow with the 1 and 3: the bot, which followed the deal, would take it.
  CheckMJ13Data chow;
  chow.OutCard = 2;
  chow.EatCount = 1;
  chow.EatValue = {1, 3, 0, 0, 0, 0};
  const ParameterTable offer = Event(SC::CHECK, chow);
  const ParameterTable simple = TableMoveRows::Select(TableMove::kPass);
  ASSERT_NE(bot.OnMessage(offer).front(), simple);
  EXPECT_EQ(player.OnRecord(offer).answer, simple);
}

}  // namespace
}  // namespace mj::load

#include <gtest/gtest.h>

#include <string>

#include "rules/MJ_D.h"
#include "server/rules/Card.h"
#include "server/rules/HandNotation.h"
#include "server/rules/HandScorer.h"
#include "server/table/EndRecord.h"

namespace mj::server {
namespace {

using test::HandNotation;

Meld M(MeldKind kind, std::string_view card) { return {kind, HandNotation::One(card)}; }
Meld Pong(std::string_view card) { return M(MeldKind::Pong, card); }
Meld Chow(std::string_view low) { return M(MeldKind::Chow, low); }
Meld Kong(std::string_view card) { return M(MeldKind::ExposedKong, card); }
Meld HiddenKong(std::string_view card) { return M(MeldKind::ConcealedKong, card); }

struct Win {
  const char* cards = nullptr;  // nullptr = no such hand
  std::vector<Meld> melds{};
  const char* on = "";  // the winning card
  WinContext context{};
};

Result<HandScore> ScoreOf(const Win& win) {
  WinContext context = win.context;
  context.winningCard = HandNotation::One(win.on);
  return HandScorer::Score(HandNotation::Of(win.cards, win.melds), context);
}

// What the client makes of the record the score fills.
void ExpectClientAgrees(const HandScore& score) {
  EndMJ13Data end;
  EndRecord::FillScore(score, end, 1);
  EXPECT_EQ(MJ_D::CalculationTi(end), score.Total());
  EXPECT_EQ(MJ_D::GetReward(MJ_D::CalculationTi(end)), score.Tier());
  EXPECT_EQ(end.Data[1].TiCount, score.Total());
  for (std::size_t i = 0; i < score.patterns.size(); ++i) {
    EXPECT_EQ(end.HUStringID[i], score.patterns[i].id);
    if (score.patterns[i].id != HandScore::kTreasure) {
      EXPECT_EQ(end.HUTi[i], MJ_D::HUTypeTi[score.patterns[i].id]);
    }
  }
}

// A closed hand with no pattern of its own: chows, a pair, won in the middle of 1-3.
const char* kPlain = "123m567p678s345s33s";
WinContext Flags(WinContext context) { return context; }

struct PatternCase {
  int id;
  bool limit;
  Win present;
  Win absent;  // the smallest change that loses it
};

const std::vector<PatternCase>& Cases() {
  static const std::vector<PatternCase> cases = {
      {0,
       false,
       {"123m567p678s33s", {Chow("4s")}, "3s"},
       {"123m567p678s33s", {Chow("4s")}, "3s", Flags({.selfDrawn = true})}},
      {1, false, {kPlain, {}, "2m", Flags({.ready = true})}, {kPlain, {}, "2m"}},
      {2,
       false,
       {kPlain, {}, "2m", Flags({.ready = true, .doubleReady = true})},
       {kPlain, {}, "2m", Flags({.ready = true})}},
      {3, false, {"123m567p678s33s", {Pong("5z")}, "3s"}, {"123m567p678s33s", {Pong("4z")}, "3s"}},
      {4, false, {"123m567p678s33s", {Pong("6z")}, "3s"}, {"123m567p678s33s", {Pong("4z")}, "3s"}},
      {5, false, {"123m567p678s33s", {Kong("7z")}, "3s"}, {"123m567p678s33s", {Kong("4z")}, "3s"}},
      {6, false, {kPlain, {}, "2m", Flags({.robbedKong = true})}, {kPlain, {}, "2m"}},
      {7,
       false,
       {kPlain, {}, "2m", Flags({.ready = true, .oneShot = true})},
       {kPlain, {}, "2m", Flags({.ready = true})}},
      {8,
       false,
       {kPlain, {}, "2m", Flags({.selfDrawn = true, .kongReplacement = true})},
       {kPlain, {}, "2m", Flags({.selfDrawn = true})}},
      {9,
       false,
       {"55p", {Chow("1m"), Pong("9s"), Chow("4p"), Kong("1z")}, "5p"},
       {"55p", {Chow("1m"), Pong("9s"), Chow("4p"), HiddenKong("1z")}, "5p"}},
      {10, false, {"234m567p678s33s", {Chow("4s")}, "3s"}, {"123m567p678s33s", {Chow("4s")}, "3s"}},
      {11, false, {kPlain, {}, "2m", Flags({.lastDiscard = true})}, {kPlain, {}, "2m"}},
      {12,
       false,
       {kPlain, {}, "2m", Flags({.selfDrawn = true, .lastDraw = true})},
       {kPlain, {}, "2m", Flags({.selfDrawn = true})}},
      {13, false, {"112233m567p678s33s", {}, "2m"}, {"112233m567p33s", {Chow("6s")}, "2m"}},
      {14, false, {"234m567p678s345s99p", {}, "4m"}, {"234m567p678s345s99p", {}, "3m"}},
      {15, false, {kPlain, {}, "2m", Flags({.selfDrawn = true})}, {kPlain, {}, "2m"}},
      {16,
       false,
       {"123m567p55z", {Pong("6z"), Pong("7z")}, "5z"},
       {"123m567p44z", {Pong("6z"), Pong("7z")}, "4z"}},
      {17,
       false,
       {"123m55s", {Pong("2p"), Pong("3p"), Pong("4p")}, "5s"},
       {"123m55s", {Pong("2p"), Pong("3p"), Pong("5p")}, "5s"}},
      {18,
       false,
       {"123m55s", {Pong("2m"), Pong("2p"), Pong("2s")}, "5s"},
       {"123m55s", {Pong("2m"), Pong("2p"), Pong("3s")}, "5s"}},
      {19, false, {"112233m556677p99s", {}, "1m"}, {"112233m567678p99s", {}, "1m"}},
      {20, false, {"111m222p333s567m99p", {}, "9p"}, {"111m222p333s567m99p", {}, "3s"}},
      {21,
       false,
       {"123m55s", {Kong("2p"), HiddenKong("5p"), Kong("7s")}, "5s"},
       {"123m55s", {Kong("2p"), HiddenKong("5p"), Pong("7s")}, "5s"}},
      {22, false, {"1122m3344p5566s77z", {}, "7z"}, {}},
      {23, false, {"123456789m123p55s", {}, "5s"}, {"123456678m123p55s", {}, "5s"}},
      {24, false, {"123m123p123s456m99s", {}, "9s"}, {"123m123p234s456m99s", {}, "9s"}},
      {25, false, {"123m789p123s111z99s", {}, "9s"}, {"123m789p123s111s99s", {}, "9s"}},
      {26,
       false,
       {"333s777s99m", {Pong("2m"), Pong("5p")}, "9m"},
       {"333s789s99m", {Pong("2m"), Pong("5p")}, "9m"}},
      {27, false, {"123m456m777m111z22z", {}, "2z"}, {"123m456m777m111p22z", {}, "2z"}},
      {28,
       false,
       {"999s11z", {Pong("1m"), Pong("9p"), Pong("1s")}, "1z"},
       {"999s99m", {Pong("1m"), Pong("9p"), Pong("1s")}, "9m"}},
      {29, false, {"123m789p123s111s99s", {}, "9s"}, {"123m789p123s111s55s", {}, "5s"}},
      {30, false, {"123m456m777m999m22m", {}, "2m"}, {"123m456m777m999m22z", {}, "2z"}},
      {31,
       false,
       {kPlain, {}, "2m", Flags({.indicators = {9}})},
       {kPlain, {}, "2m", Flags({.indicators = {8}})}},
      // Limits.
      {0,
       true,
       {"123m99p", {Pong("5z"), Pong("6z"), Pong("7z")}, "9p"},
       {"123m99p", {Pong("5z"), Pong("6z"), Pong("4z")}, "9p"}},
      {1,
       true,
       {"99p", {Pong("1z"), Pong("2z"), Pong("3z"), Pong("4z")}, "9p"},
       {"99p", {Pong("1z"), Pong("2z"), Pong("3z"), Pong("5z")}, "9p"}},
      {2,
       true,
       {"123m44z", {Pong("1z"), Pong("2z"), Pong("3z")}, "4z"},
       {"123m99p", {Pong("1z"), Pong("2z"), Pong("3z")}, "9p"}},
      {3,
       true,
       {"111m222p333s555s99p", {}, "5s", Flags({.selfDrawn = true})},
       {"111m222p333s555s99p", {}, "5s"}},
      {4,
       true,
       {"666z77z", {Pong("1z"), Pong("2z"), Pong("5z")}, "7z"},
       {"666z99m", {Pong("1z"), Pong("2z"), Pong("5z")}, "9m"}},
      {5,
       true,
       {"99s", {Pong("2p"), Pong("3p"), Pong("4p"), Pong("5p")}, "9s"},
       {"99s", {Pong("2p"), Pong("3p"), Pong("4p"), Pong("6p")}, "9s"}},
      {6,
       true,
       {"999s55z", {Pong("1s"), Pong("5s"), Pong("7s")}, "5z"},
       {"999p55z", {Pong("1s"), Pong("5s"), Pong("7s")}, "5z"}},
      {7, true, {"123456789m111z44z", {}, "4z"}, {"123456789m111z33z", {}, "3z"}},
      {8, true, {"11223344556655m", {}, "5m"}, {"112233445566m99m", {}, "9m"}},
      {9,
       true,
       {"111s234s55s", {Pong("1z"), Pong("2z")}, "5s"},
       {"111p234s55s", {Pong("1z"), Pong("2z")}, "5s"}},
      {10, true, {"234s234s666s888s55z", {}, "5z"}, {"234s234s666s888s66z", {}, "6z"}},
      {11, true, {"234s234s666s888s66z", {}, "6z"}, {"234s234s666s888s77z", {}, "7z"}},
      {12, true, {"666m777m888m999m55m", {}, "5m"}, {"666m777m888m999m44m", {}, "4m"}},
      {13, true, {"22334455667788p", {}, "8p"}, {"22334455667788s", {}, "8s"}},
      {14,
       true,
       {"999p11s", {Pong("1m"), Pong("9m"), Pong("1p")}, "1s"},
       {"999p11z", {Pong("1m"), Pong("9m"), Pong("1p")}, "1z"}},
      {15, true, {"11123455678999m", {}, "5m"}, {"11133456789999m", {}, "3m"}},
      {16, true, {"19m19p19s12345677z", {}, "7z"}, {}},
      {17,
       true,
       {"147m258p369s11234z", {}, "4z", Flags({.selfDrawn = true, .firstDraw = true})},
       {}},
      {18,
       true,
       {kPlain, {}, "2m", Flags({.selfDrawn = true, .firstDraw = true, .dealer = true})},
       {kPlain, {}, "2m", Flags({.selfDrawn = true, .firstDraw = true})}},
      {19,
       true,
       {kPlain, {}, "2m", Flags({.selfDrawn = true, .firstDraw = true})},
       {kPlain, {}, "2m", Flags({.selfDrawn = true})}},
  };
  return cases;
}

bool Scored(const HandScore& score, const PatternCase& c) {
  const auto id = static_cast<std::uint8_t>(c.id);
  return c.limit ? score.HasLimit(id) : score.Has(id);
}

TEST(HandScorer, EachPatternPresentAndLostByTheSmallestChange) {
  for (const PatternCase& c : Cases()) {
    SCOPED_TRACE(std::string(c.limit ? "limit " : "pattern ") + std::to_string(c.id));
    auto present = ScoreOf(c.present);
    ASSERT_TRUE(present.ok()) << present.error();
    EXPECT_TRUE(Scored(*present, c));
    ExpectClientAgrees(*present);
    if (c.absent.cards == nullptr) continue;
    auto absent = ScoreOf(c.absent);
    ASSERT_TRUE(absent.ok()) << absent.error();
    EXPECT_FALSE(Scored(*absent, c));
    ExpectClientAgrees(*absent);
  }
}

TEST(HandScorer, PlainHandScoresOnlyTheFallback) {
  auto score = ScoreOf({kPlain, {}, "2m"});
  ASSERT_TRUE(score.ok());
  EXPECT_EQ(score->patterns, (std::vector<HandScore::Pattern>{{0, 1}}));
  EXPECT_EQ(score->Total(), 1);
  EXPECT_EQ(score->Tier(), 0);
  // The treasure does not count as a pattern of its own for the fallback.
  auto treasure = ScoreOf({kPlain, {}, "2m", Flags({.indicators = {9}})});
  ASSERT_TRUE(treasure.ok());
  EXPECT_EQ(treasure->patterns, (std::vector<HandScore::Pattern>{{0, 1}, {31, 1}}));
}

TEST(HandScorer, TheLargerPatternReplacesTheSmaller) {
  auto twoDouble = ScoreOf({"112233m556677p99s", {}, "1m"});
  auto fullFlush = ScoreOf({"123m456m777m999m22m", {}, "2m"});
  auto doubleReady = ScoreOf({kPlain, {}, "2m", Flags({.ready = true, .doubleReady = true})});
  ASSERT_TRUE(twoDouble.ok() && fullFlush.ok() && doubleReady.ok());
  EXPECT_TRUE(twoDouble->Has(19));
  EXPECT_FALSE(twoDouble->Has(13));
  EXPECT_TRUE(fullFlush->Has(30));
  EXPECT_FALSE(fullFlush->Has(27));
  EXPECT_TRUE(doubleReady->Has(2));
  EXPECT_FALSE(doubleReady->Has(1));
}

TEST(HandScorer, TheReadingWithTheMostHanCounts) {
  // Self-drawn: as pongs 三暗刻 and 三連刻 (2 + 2) beat the chows' 一盃口 (1).
  auto pongs = ScoreOf({"111222333m456p77s", {}, "3m", Flags({.selfDrawn = true})});
  ASSERT_TRUE(pongs.ok());
  EXPECT_TRUE(pongs->Has(20));
  EXPECT_TRUE(pongs->Has(17));
  EXPECT_FALSE(pongs->Has(13));
  // On a discard 3m its pong is open: two concealed pongs only, but the pongs still read
  // 三連刻 (2) over the chows' edge-waited 一盃口 (1).
  auto discard = ScoreOf({"111222333m456p77s", {}, "3m"});
  ASSERT_TRUE(discard.ok());
  EXPECT_TRUE(discard->Has(17));
  EXPECT_FALSE(discard->Has(20));
  EXPECT_FALSE(discard->Has(13));
  // Two pairs of equal chows with a two-sided wait (2 + 1) beat seven pairs (2).
  auto sets = ScoreOf({"112233m556677p99s", {}, "1m"});
  ASSERT_TRUE(sets.ok());
  EXPECT_TRUE(sets->Has(14));
  EXPECT_FALSE(sets->Has(22));
  // ... but with an edge wait they tie and seven pairs holds its own: the total is 2 either way.
  auto tie = ScoreOf({"112233m556677p99s", {}, "3m"});
  ASSERT_TRUE(tie.ok());
  EXPECT_EQ(tie->Total(), 2);
  // A winning card that fits two places in one reading takes the better: the 5m ends 34m
  // (two-sided, 平胡) rather than completing the pair.
  auto placed = ScoreOf({"34555m123p678p456s", {}, "5m"});
  ASSERT_TRUE(placed.ok());
  EXPECT_TRUE(placed->Has(14));
}

TEST(HandScorer, CapAndLimits) {
  // 清一色 6, 對對胡 3, 三槓子 2, 自摸, 槓上開花, 海底撈月: 14 han, capped at 13.
  auto capped = ScoreOf({"777m99m",
                         {Kong("1m"), Kong("3m"), Kong("5m")},
                         "9m",
                         Flags({.selfDrawn = true, .kongReplacement = true, .lastDraw = true})});
  ASSERT_TRUE(capped.ok());
  int raw = 0;
  for (const auto& p : capped->patterns) raw += p.han;
  EXPECT_EQ(raw, 14);
  EXPECT_TRUE(capped->limits.empty());
  EXPECT_EQ(capped->Total(), 13);
  EXPECT_EQ(capped->Tier(), 7);
  ExpectClientAgrees(*capped);

  // Any limit makes 13 and stands alone: the ordinary patterns are not listed.
  auto limit = ScoreOf({kPlain, {}, "2m", Flags({.selfDrawn = true, .firstDraw = true})});
  ASSERT_TRUE(limit.ok());
  EXPECT_EQ(limit->limits, (std::vector<std::uint8_t>{19}));
  EXPECT_TRUE(limit->patterns.empty());
  EXPECT_EQ(limit->Total(), 13);
  ExpectClientAgrees(*limit);

  // Several limits together, listed ascending.
  auto many = ScoreOf({"666m777m888m999m55m", {}, "5m", Flags({.selfDrawn = true})});
  ASSERT_TRUE(many.ok());
  EXPECT_EQ(many->limits, (std::vector<std::uint8_t>{3, 5, 12}));
}

TEST(HandScorer, TreasureCountsEachIndicatedCardHeld) {
  // The 9m points at 1m (held once); 4z at 1z, 7z at 5z, held as a kong and a pong.
  const Win win{
      "1m23m567p99s", {Kong("1z"), Pong("5z")}, "9s", Flags({.indicators = {9, 34, 37, 9}})};
  auto score = ScoreOf(win);
  ASSERT_TRUE(score.ok());
  ASSERT_FALSE(score->patterns.empty());
  EXPECT_EQ(score->patterns.back(), (HandScore::Pattern{31, 2 + 4 + 3}));
  EndMJ13Data end;
  EndRecord::FillScore(*score, end, 0);
  EXPECT_EQ(end.Data[0].TreasureTi, 9);
  EXPECT_EQ(end.Data[0].HUType, (1u << 3) | (1u << 31));
  ExpectClientAgrees(*score);
}

TEST(HandScorer, RefusesWhatIsNotAWin) {
  EXPECT_FALSE(HandScorer::Score(HandNotation::Of("123m456p789s1122z"), {.winningCard = 31}).ok());
  EXPECT_FALSE(HandScorer::Score(HandNotation::Of("123m456p789s11122z"), {.winningCard = 5}).ok());
  EXPECT_FALSE(HandScorer::Score(HandNotation::Of("147m258p369s11234z"), {.winningCard = 31}).ok());
}

TEST(Card, IndicatorsWrapWithinTheirGroup) {
  const std::vector<std::pair<std::uint8_t, std::uint8_t>> cases = {
      {1, 2}, {9, 1}, {19, 11}, {29, 21}, {31, 32}, {34, 31}, {35, 36}, {37, 35}};
  for (auto [indicator, card] : cases) EXPECT_EQ(Card::Successor(indicator), card) << +indicator;
  for (std::uint8_t bad : {0, 10, 20, 30, 38}) EXPECT_FALSE(Card::IsValid(bad)) << +bad;
}

}  // namespace
}  // namespace mj::server

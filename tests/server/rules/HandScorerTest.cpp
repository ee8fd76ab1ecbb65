/*
 * Pins which patterns and limits the hand scorer awards, and the totals and tiers that follow. A
 * test describes a Win, ScoreOf turns its notation into a Hand and a WinContext and calls
 * HandScorer::Score, and the HandScore is compared with the expected ids and han. The table in
 * Rows feeds one loop that checks a single condition per row; later tests cover how patterns
 * combine, which reading is taken, treasure and refusals. ExpectClientAgrees also passes scores
 * through the end record and back through MJ_D.
 */
#include <gtest/gtest.h>

#include <string>

#include "protocol/Card.h"
#include "rules/MJ_D.h"
#include "rules/Patterns.h"
#include "rules/Tiers.h"
#include "server/rules/HandNotation.h"
#include "server/rules/HandScorer.h"
#include "server/table/EndRecord.h"

namespace mj::server {
namespace {

using test::HandNotation;

// One takes the first card of the text and throws if there is none, so a card without its suit
// letter fails at once.
Meld M(MeldKind kind, std::string_view card) { return {kind, HandNotation::One(card)}; }
Meld Pong(std::string_view card) { return M(MeldKind::Pong, card); }
// A chow is named by its lowest card: Chow("7s") stands for 7, 8 and 9 bamboo.
Meld Chow(std::string_view low) { return M(MeldKind::Chow, low); }
Meld Kong(std::string_view card) { return M(MeldKind::ExposedKong, card); }
// Kept apart from Kong because the two score differently. A concealed kong leaves the hand closed
// for pattern 13 and counts as a concealed pong for pattern 20; an exposed kong does neither.
Meld HiddenKong(std::string_view card) { return M(MeldKind::ConcealedKong, card); }

// The cards are those outside the melds, with the winning card already among them. Each meld
// stands for one set, kongs included, so "55p" with four melds is a complete hand. The defaults
// let a brace list stop early, as in {kPlain, {}, "2m"}.
struct Win {
  const char* cards = nullptr;  // nullptr = no such hand
  std::vector<Meld> melds{};
  // Must be one of the cards in the hand; Score refuses a winning card that is not held.
  const char* on = "";  // the winning card
  // Holds the circumstances of the win only. A winningCard set here has no effect, because ScoreOf
  // overwrites it.
  WinContext context{};
};

// There are two ways to fail. Notation for an impossible hand throws from HandNotation::Of, while
// a possible hand that is no win comes back as a failed Result, so a caller has to check ok()
// before reading the score.
Result<HandScore> ScoreOf(const Win& win) {
  // Works on a copy, since the Win is const and may be a row of the shared table.
  WinContext context = win.context;
  context.winningCard = HandNotation::One(win.on);
  return HandScorer::Score(HandNotation::Of(win.cards, win.melds), context);
}

// What the client reads from the record the score fills, as the receiver that lost.
void ExpectClientAgrees(const HandScore& score) {
  EndMJ13Data end;
  // The same player number goes to FillScore below, so the winner named in the record and the
  // player the score is written for agree.
  end.HuPlayerID = 1;
  EndRecord::FillScore(score, end, 1);
  // The han are worked out again from the record alone, so this also covers the cap: a hand whose
  // patterns add up to 14 must come to 13 on both sides.
  EXPECT_EQ(MJ_D::CalculationTi(end), score.Total());
  EXPECT_EQ(MJ_D::GetReward(MJ_D::CalculationTi(end)), score.Tier());
  // Record slot i must hold pattern i, in the same order. A limit win lists no patterns, so for it
  // only the total and the tier above are compared.
  for (std::size_t i = 0; i < score.patterns.size(); ++i) {
    EXPECT_EQ(end.HUStringID[i], score.patterns[i].id);
    EXPECT_FALSE(MJ_D::HUName(end.HUStringID[i]).empty());
    // Treasure has no fixed han, as it grows with the cards held. The others must match
    // kOrdinaryRows, which is indexed by pattern id, so the position of a row in that table
    // matters.
    if (score.patterns[i].id != Patterns::kTreasure) {
      EXPECT_EQ(end.HUTi[i], Patterns::kOrdinaryRows[score.patterns[i].id].han);
    }
  }
}

// A closed hand with no pattern of its own: chows, a pair, won in the middle of 1-3.
const char* kPlain = "123m567p678s345s33s";
// Returns its argument unchanged. It exists to give a designated initialiser list a type, so that
// a row can name just the flags it needs and leave the rest at their defaults.
WinContext Flags(WinContext context) { return context; }

// One condition of one pattern: a hand that meets the definition, or one that breaks a single
// condition of it.
struct Row {
  // Used only in the failure trace, where it tells the rows of one id apart.
  const char* what;
  // Patterns and limits are numbered separately, so an id means nothing without the limit flag:
  // pattern 0 is the fallback, limit 0 is three dragon pongs.
  int id;
  bool limit;
  // The winning card and the flags can decide a row as much as the cards do. With
  // 111m222p333s567m99p, a win on 9p leaves three concealed pongs and scores pattern 20; a
  // discarded 3s completes one of them, so only two count; the same 3s self-drawn makes it three
  // again.
  Win win;
  // Says whether this id is awarded, not whether the hand wins. A row with false must still be a
  // valid win, because the loop requires every score to succeed.
  bool scored;
};

// An ordinary pattern row. Its hand must not reach any limit, whether the pattern is expected or
// not, as a limit leaves the pattern list empty.
Row P(int id, const char* what, Win win, bool scored) { return {what, id, false, win, scored}; }
// A limit row. With false the hand may score ordinary patterns or another limit: the four wind
// pongs hand is true for limit 1 and false for limit 2.
Row L(int id, const char* what, Win win, bool scored) { return {what, id, true, win, scored}; }

// Rows for one id sit around a single condition, so a broken rule shows up as one failing row.
// Limit 12 is an example: 666m777m888m999m55m adds up to 18 + 21 + 24 + 27 + 10 = 100 and scores,
// while 456m777m888m999m66m gives 15 + 21 + 24 + 27 + 12 = 99 and does not. To add a rule, give it
// a row that meets it and one that misses by that condition alone.
const std::vector<Row>& Rows() {
  // Built on the first call and shared afterwards. The pattern 14 rows turn on the wait: in
  // 234m567p678s345s99p a win on 4m completes 23m, which could also have taken 1m, so it scores. A
  // win on 3m fills the gap in 24m and a win on 9p completes the pair, so neither does. In 123m, a
  // win on 3m completes the edge 12m and fails, while a win on 1m completes 23m and scores.
  static const std::vector<Row> rows = {
      P(0, "no other pattern", {kPlain, {}, "2m"}, true),
      P(0, "treasure aside", {kPlain, {}, "2m", Flags({.indicators = {9}})}, true),
      P(0, "another pattern", {kPlain, {}, "2m", Flags({.selfDrawn = true})}, false),

      P(1, "declared", {kPlain, {}, "2m", Flags({.ready = true})}, true),
      P(1, "not declared", {kPlain, {}, "2m"}, false),
      P(1, "replaced", {kPlain, {}, "2m", Flags({.ready = true, .doubleReady = true})}, false),
      P(2, "with the first discard",
        {kPlain, {}, "2m", Flags({.ready = true, .doubleReady = true})}, true),
      P(2, "later", {kPlain, {}, "2m", Flags({.ready = true})}, false),

      P(3, "a pong laid down", {"123m567p678s33s", {Pong("5z")}, "3s"}, true),
      P(3, "a concealed pong", {"123m567p678s555z33s", {}, "3s"}, true),
      P(3, "only a pair", {"123m567p678s345s55z", {}, "3s"}, false),
      P(3, "another dragon", {"123m567p678s33s", {Pong("6z")}, "3s"}, false),
      P(4, "a kong", {"123m567p678s33s", {Kong("6z")}, "3s"}, true),
      P(4, "a wind", {"123m567p678s33s", {Pong("4z")}, "3s"}, false),
      P(5, "a concealed kong", {"123m567p678s33s", {HiddenKong("7z")}, "3s"}, true),
      P(5, "another dragon", {"123m567p678s33s", {Pong("5z")}, "3s"}, false),

      P(6, "robbed kong", {kPlain, {}, "2m", Flags({.robbedKong = true})}, true),
      P(6, "plain", {kPlain, {}, "2m"}, false),
      P(7, "one shot", {kPlain, {}, "2m", Flags({.ready = true, .oneShot = true})}, true),
      P(7, "later", {kPlain, {}, "2m", Flags({.ready = true})}, false),
      P(8, "replacement draw",
        {kPlain, {}, "2m", Flags({.selfDrawn = true, .kongReplacement = true})}, true),
      P(8, "an ordinary draw", {kPlain, {}, "2m", Flags({.selfDrawn = true})}, false),
      P(11, "last discard", {kPlain, {}, "2m", Flags({.lastDiscard = true})}, true),
      P(11, "plain", {kPlain, {}, "2m"}, false),
      P(12, "last draw", {kPlain, {}, "2m", Flags({.selfDrawn = true, .lastDraw = true})}, true),
      P(12, "an ordinary draw", {kPlain, {}, "2m", Flags({.selfDrawn = true})}, false),
      P(15, "self-drawn", {kPlain, {}, "2m", Flags({.selfDrawn = true})}, true),
      P(15, "on a discard", {kPlain, {}, "2m"}, false),

      P(9, "four claimed sets, a discard",
        {"55p", {Chow("1m"), Pong("9s"), Chow("4p"), Kong("1z")}, "5p"}, true),
      P(9, "a concealed kong among them",
        {"55p", {Chow("1m"), Pong("9s"), Chow("4p"), HiddenKong("1z")}, "5p"}, false),
      P(9, "three claimed sets", {"456s55p", {Chow("1m"), Pong("9s"), Kong("1z")}, "5p"}, false),
      P(9, "self-drawn",
        {"55p", {Chow("1m"), Pong("9s"), Chow("4p"), Kong("1z")}, "5p", Flags({.selfDrawn = true})},
        false),

      P(10, "simples only", {"234m567p678s345s33s", {}, "3s"}, true),
      P(10, "simples, open", {"567p678s345s33s", {Chow("2m")}, "3s"}, true),
      P(10, "a 1 in a laid-down chow", {"567p678s345s33s", {Chow("1m")}, "3s"}, false),
      P(10, "a 9 pong", {"234m567p345s33s", {Pong("9s")}, "3s"}, false),
      P(10, "an honour pair", {"234m567p678s345s55z", {}, "5z"}, false),

      P(13, "closed, two equal chows", {"112233m567p678s33s", {}, "2m"}, true),
      P(13, "closed beside a concealed kong", {"112233m567p33s", {HiddenKong("1z")}, "2m"}, true),
      P(13, "open", {"112233m567p33s", {Chow("6s")}, "2m"}, false),
      P(13, "opened by an exposed kong", {"112233m567p33s", {Kong("1z")}, "2m"}, false),
      P(13, "the same chow in two suits", {"123m123p567p678s33s", {}, "2m"}, false),
      P(13, "two pairs of them", {"112233m556677p99s", {}, "1m"}, false),

      P(14, "two-sided, won on the high end", {"234m567p678s345s99p", {}, "4m"}, true),
      P(14, "two-sided on 23: won on 1", {"123m567p678s345s99p", {}, "1m"}, true),
      P(14, "two-sided on 78: won on 9", {"789m567p678s345s99p", {}, "9m"}, true),
      P(14, "open", {"567p678s345s99p", {Chow("2m")}, "7p"}, false),
      P(14, "a pong", {"222m567p678s345s99p", {}, "5p"}, false),
      P(14, "an honour pair", {"234m567p678s345s55z", {}, "4m"}, false),
      P(14, "edge 12 won on 3", {"123m567p678s345s99p", {}, "3m"}, false),
      P(14, "edge 89 won on 7", {"789m567p678s345s99p", {}, "7m"}, false),
      P(14, "closed wait", {"234m567p678s345s99p", {}, "3m"}, false),
      P(14, "pair wait", {"234m567p678s345s99p", {}, "9p"}, false),

      P(16, "two dragon pongs and a dragon pair", {"123m567p55z", {Pong("6z"), Pong("7z")}, "5z"},
        true),
      P(16, "a wind pair", {"123m567p44z", {Pong("6z"), Pong("7z")}, "4z"}, false),
      P(16, "one dragon pong", {"123m567p55z", {Pong("6z"), Pong("4z")}, "5z"}, false),

      P(17, "2-3-4", {"123m55s", {Pong("2p"), Pong("3p"), Pong("4p")}, "5s"}, true),
      P(17, "7-8-9", {"123m55s", {Pong("7p"), Pong("8p"), Pong("9p")}, "5s"}, true),
      P(17, "a gap", {"123m55s", {Pong("2p"), Pong("3p"), Pong("5p")}, "5s"}, false),
      P(17, "two suits", {"123m55s", {Pong("2p"), Pong("3p"), Pong("4s")}, "5s"}, false),
      P(17, "winds", {"123m55s", {Pong("1z"), Pong("2z"), Pong("3z")}, "5s"}, false),

      P(18, "2 in each suit", {"123m55s", {Pong("2m"), Pong("2p"), Pong("2s")}, "5s"}, true),
      P(18, "9 in each suit", {"123m55s", {Pong("9m"), Pong("9p"), Pong("9s")}, "5s"}, true),
      P(18, "another number", {"123m55s", {Pong("2m"), Pong("2p"), Pong("3s")}, "5s"}, false),

      P(19, "closed, two pairs of equal chows", {"112233m556677p99s", {}, "1m"}, true),
      P(19, "one of them laid down", {"112233m567p99s", {Chow("5p")}, "1m"}, false),
      P(13, "... nor the smaller", {"112233m567p99s", {Chow("5p")}, "1m"}, false),
      P(19, "one pair", {"112233m567p678s33s", {}, "2m"}, false),

      P(20, "three concealed pongs, won on the pair", {"111m222p333s567m99p", {}, "9p"}, true),
      P(20, "one pong completed by the discard", {"111m222p333s567m99p", {}, "3s"}, false),
      P(20, "... self-drawn", {"111m222p333s567m99p", {}, "3s", Flags({.selfDrawn = true})}, true),
      P(20, "a concealed kong", {"111m222p567m99p", {HiddenKong("3s")}, "9p"}, true),
      P(20, "an exposed kong", {"111m222p567m99p", {Kong("3s")}, "9p"}, false),

      P(21, "three kongs", {"123m55s", {Kong("2p"), HiddenKong("5p"), Kong("7s")}, "5s"}, true),
      P(21, "two kongs", {"123m55s", {Kong("2p"), HiddenKong("5p"), Pong("7s")}, "5s"}, false),
      P(21, "four kongs", {"55s", {Kong("2p"), HiddenKong("5p"), Kong("7s"), Kong("1z")}, "5s"},
        true),

      P(22, "seven pairs", {"1122m3344p5566s77z", {}, "7z"}, true),

      P(23, "123 456 789", {"123456789m123p55s", {}, "5s"}, true),
      P(23, "one chow laid down", {"456789m123p55s", {Chow("1m")}, "5s"}, true),
      P(23, "the 789 of another suit", {"123456m789p123p55s", {}, "5s"}, false),
      P(23, "678 for 789", {"123456678m123p55s", {}, "5s"}, false),

      P(24, "123 in each suit", {"123m123p123s456m99s", {}, "9s"}, true),
      P(24, "789 in each suit", {"789m789p789s456m99s", {}, "9s"}, true),
      P(24, "one shifted", {"123m123p234s456m99s", {}, "9s"}, false),

      P(25, "every set and the pair outside", {"123m789p123s111z99s", {}, "9s"}, true),
      P(25, "a set inside", {"123m789p234s111z99s", {}, "9s"}, false),
      P(25, "the pair inside", {"123m789p123s111z55s", {}, "5s"}, false),
      P(25, "no chow", {"111z99s", {Pong("1m"), Pong("9p"), Pong("1s")}, "9s"}, false),
      P(25, "no honour", {"123m789p123s111s99s", {}, "9s"}, false),
      P(29, "every set and the pair hold a 1 or 9", {"123m789p123s111s99s", {}, "9s"}, true),
      P(29, "an honour", {"123m789p123s111z99s", {}, "9s"}, false),
      P(29, "a set inside", {"123m789p123s234s99s", {}, "9s"}, false),
      P(29, "the pair inside", {"123m789p123s111s55s", {}, "5s"}, false),

      P(26, "four pongs", {"333s777s99m", {Pong("2m"), Pong("5p")}, "9m"}, true),
      P(26, "kongs among them", {"333s99m", {Kong("2m"), HiddenKong("5p"), Pong("7s")}, "9m"},
        true),
      P(26, "a chow", {"333s789s99m", {Pong("2m"), Pong("5p")}, "9m"}, false),

      P(27, "one suit and honours", {"123m456m777m111z22z", {}, "2z"}, true),
      P(27, "two suits and honours", {"123m456p777m111z22z", {}, "2z"}, false),
      P(27, "no honour: replaced", {"123m456m777m999m22m", {}, "2m"}, false),
      P(30, "one suit only", {"123m456m777m999m22m", {}, "2m"}, true),
      P(30, "bamboo only", {"123s456s777s999s22s", {}, "2s"}, true),
      P(30, "an honour", {"123m456m777m999m22z", {}, "2z"}, false),
      P(30, "two suits", {"123m456m777m999p22m", {}, "2m"}, false),

      P(28, "1, 9 and honours", {"999s11z", {Pong("1m"), Pong("9p"), Pong("1s")}, "1z"}, true),
      P(28, "... as seven pairs", {"1199m1199p11s1122z", {}, "2z"}, true),
      P(28, "a 2", {"999s11z", {Pong("1m"), Pong("9p"), Pong("2s")}, "1z"}, false),

      L(0, "three dragon pongs", {"123m99p", {Pong("5z"), Pong("6z"), Pong("7z")}, "9p"}, true),
      L(0, "two and a pair", {"123m567p55z", {Pong("6z"), Pong("7z")}, "5z"}, false),
      L(1, "four wind pongs", {"99p", {Pong("1z"), Pong("2z"), Pong("3z"), Pong("4z")}, "9p"},
        true),
      L(1, "three and a pair", {"123m44z", {Pong("1z"), Pong("2z"), Pong("3z")}, "4z"}, false),
      L(2, "three wind pongs and a wind pair",
        {"123m44z", {Pong("1z"), Pong("2z"), Pong("3z")}, "4z"}, true),
      L(2, "a dragon pair", {"123m55z", {Pong("1z"), Pong("2z"), Pong("3z")}, "5z"}, false),
      L(2, "a suited pair", {"123m99p", {Pong("1z"), Pong("2z"), Pong("3z")}, "9p"}, false),
      L(2, "four wind pongs", {"99p", {Pong("1z"), Pong("2z"), Pong("3z"), Pong("4z")}, "9p"},
        false),

      L(3, "self-drawn", {"111m222p333s555s99p", {}, "5s", Flags({.selfDrawn = true})}, true),
      L(3, "a pong completed by the discard", {"111m222p333s555s99p", {}, "5s"}, false),
      L(3, "the pair completed by the discard", {"111m222p333s555s99p", {}, "9p"}, true),
      L(3, "a concealed kong", {"111m222p333s99p", {HiddenKong("5s")}, "9p"}, true),
      L(3, "a pong laid down", {"111m222p333s99p", {Pong("5s")}, "9p"}, false),

      L(4, "honours only", {"666z77z", {Pong("1z"), Pong("2z"), Pong("5z")}, "7z"}, true),
      L(4, "... as seven pairs", {"11223344556677z", {}, "7z"}, true),
      L(4, "a suited pair", {"666z99m", {Pong("1z"), Pong("2z"), Pong("5z")}, "9m"}, false),

      L(5, "four in a row", {"99s", {Pong("2p"), Pong("3p"), Pong("4p"), Pong("5p")}, "9s"}, true),
      L(5, "a gap", {"99s", {Pong("2p"), Pong("3p"), Pong("4p"), Pong("6p")}, "9s"}, false),
      L(5, "two suits", {"99s", {Pong("2p"), Pong("3p"), Pong("4p"), Pong("5s")}, "9s"}, false),

      L(6, "bamboo 1 5 7 9 and red", {"999s55z", {Pong("1s"), Pong("5s"), Pong("7s")}, "5z"}, true),
      L(6, "a dots card", {"999p55z", {Pong("1s"), Pong("5s"), Pong("7s")}, "5z"}, false),
      L(6, "a 3 bamboo", {"333s55z", {Pong("1s"), Pong("5s"), Pong("7s")}, "5z"}, false),

      L(7, "east set, north pair", {"123456789m111z44z", {}, "4z"}, true),
      L(7, "north set, east pair", {"123456789m444z11z", {}, "1z"}, true),
      L(7, "a south pair", {"123456789m111z22z", {}, "2z"}, false),
      L(7, "1-9 over two suits", {"123456m789p111z44z", {}, "4z"}, false),
      L(7, "open", {"456789m111z44z", {Chow("1m")}, "4z"}, false),

      L(8, "123 123 789 789 and 55", {"11223355778899m", {}, "5m"}, true),
      L(8, "... with a chow laid down", {"11223355m789m", {Chow("7m")}, "5m"}, true),
      L(8, "the 5 of another suit", {"112233778899m55p", {}, "5p"}, false),
      L(8, "234 234 789 789", {"22334455778899m", {}, "5m"}, false),
      L(8, "a pair of 4", {"11223344778899m", {}, "4m"}, false),
      L(8, "one 789 of another suit", {"11223355789m789p", {}, "5m"}, false),

      L(9, "1 bamboo as a pong", {"111s234s55s", {Pong("1z"), Pong("2z")}, "5s"}, true),
      L(9, "1 bamboo as the pair", {"11s234s555s", {Pong("1z"), Pong("2z")}, "5s"}, true),
      L(9, "1 bamboo only in a chow", {"123s456s55s", {Pong("1z"), Pong("2z")}, "5s"}, false),
      L(9, "a dots pong", {"111p234s55s", {Pong("1z"), Pong("2z")}, "5s"}, false),
      L(9, "south only as the pair", {"111s234s555s22z", {Pong("1z")}, "2z"}, false),

      L(10, "green sets, red pair", {"234s234s666s888s55z", {}, "5z"}, true),
      L(10, "a set not green", {"345s234s666s888s55z", {}, "5z"}, false),
      L(10, "a green pair", {"234s234s666s888s66z", {}, "6z"}, false),
      L(11, "green only", {"234s234s666s888s66z", {}, "6z"}, true),
      L(11, "a 5 bamboo", {"345s234s666s888s66z", {}, "6z"}, false),

      L(12, "characters adding up to 100", {"666m777m888m999m55m", {}, "5m"}, true),
      L(12, "to 99", {"456m777m888m999m66m", {}, "6m"}, false),
      L(12, "a dots pair", {"666m777m888m999m55p", {}, "5p"}, false),

      L(13, "pairs of dots 2 to 8", {"22334455667788p", {}, "8p"}, true),
      L(13, "1 to 7", {"11223344556677p", {}, "7p"}, false),
      L(13, "bamboo", {"22334455667788s", {}, "8s"}, false),

      L(14, "1 and 9 only", {"999p11s", {Pong("1m"), Pong("9m"), Pong("1p")}, "1s"}, true),
      L(14, "an honour pair", {"999p11z", {Pong("1m"), Pong("9m"), Pong("1p")}, "1z"}, false),

      L(15, "1112345678999 and a 5", {"11123455678999m", {}, "5m"}, true),
      L(15, "... and a 1", {"11112345678999m", {}, "1m"}, true),
      L(15, "no 2", {"11133456789999m", {}, "3m"}, false),
      L(15, "the 111 laid down", {"23455678999m", {Pong("1m")}, "5m"}, false),

      L(16, "thirteen orphans", {"19m19p19s12345677z", {}, "7z"}, true),

      L(17, "thirteen unrelated, an honour pair",
        {"147m258p369s11234z", {}, "4z", Flags({.selfDrawn = true, .firstDraw = true})}, true),
      L(17, "thirteen unrelated, a suited pair",
        {"1147m258p369s1234z", {}, "4z", Flags({.selfDrawn = true, .firstDraw = true})}, true),

      L(18, "the dealer's first draw",
        {kPlain, {}, "2m", Flags({.selfDrawn = true, .firstDraw = true, .dealer = true})}, true),
      L(18, "the other player's", {kPlain, {}, "2m", Flags({.selfDrawn = true, .firstDraw = true})},
        false),
      L(18, "a discard", {kPlain, {}, "2m", Flags({.firstDraw = true, .dealer = true})}, false),
      L(19, "the other player's first draw",
        {kPlain, {}, "2m", Flags({.selfDrawn = true, .firstDraw = true})}, true),
      L(19, "the dealer's",
        {kPlain, {}, "2m", Flags({.selfDrawn = true, .firstDraw = true, .dealer = true})}, false),
      L(19, "a later draw", {kPlain, {}, "2m", Flags({.selfDrawn = true})}, false),
  };
  // The reference stays valid for the whole run, since the table is static.
  return rows;
}

TEST(HandScorer, EachConditionOfEachPattern) {
  for (const Row& row : Rows()) {
    // All rows share the same checks, so without the trace a failure would not tell which row it
    // came from.
    SCOPED_TRACE(std::string(row.limit ? "limit " : "pattern ") + std::to_string(row.id) + ": " +
                 row.what);
    auto score = ScoreOf(row.win);
    // Stops the whole test at the first row that is no win, because the lines below dereference
    // the score.
    ASSERT_TRUE(score.ok()) << score.error();
    // A limit would hide the ordinary patterns: such a row would pin nothing.
    if (!row.limit) {
      EXPECT_TRUE(score->limits.empty());
    }
    const auto id = static_cast<std::uint8_t>(row.id);
    // The two lookups are not interchangeable: asking Has for a limit id would test the ordinary
    // pattern with the same number.
    EXPECT_EQ(row.limit ? score->HasLimit(id) : score->Has(id), row.scored);
    // A limit stands alone; without one the fallback comes exactly when nothing else scored.
    if (!score->limits.empty()) {
      EXPECT_TRUE(score->patterns.empty());
      // The total is the maximum however many limits the hand meets, and nothing is added on top.
      EXPECT_EQ(score->Total(), Tiers::kMaxHan);
    } else {
      std::size_t others = 0;
      // Leaves out the fallback itself (0) and the treasure (31), since treasure does not displace
      // the fallback. kPlain with indicator 9 lists 0 and 31, so others is 0 and the fallback must
      // stand; with selfDrawn set, pattern 15 makes others 1 and the fallback must be gone.
      for (const HandScore::Pattern& p : score->patterns) others += p.id != 0 && p.id != 31;
      EXPECT_EQ(score->Has(0), others == 0);
    }
    ExpectClientAgrees(*score);
  }
}

TEST(HandScorer, PlainHandScoresOnlyTheFallback) {
  auto score = ScoreOf({kPlain, {}, "2m"});
  ASSERT_TRUE(score.ok());
  // The entry is an id and its han: pattern 0 for 1 han. Comparing the whole list also rules out
  // any extra pattern.
  EXPECT_EQ(score->patterns, (std::vector<HandScore::Pattern>{{0, 1}}));
  EXPECT_EQ(score->Total(), 1);
  EXPECT_EQ(score->Tier(), 0);
  // The treasure does not count as a pattern of its own for the fallback.
  auto treasure = ScoreOf({kPlain, {}, "2m", Flags({.indicators = {9}})});
  ASSERT_TRUE(treasure.ok());
  // The 9m indicator points at the 1m, held once in 123m, so treasure adds 1 han and is listed
  // last.
  EXPECT_EQ(treasure->patterns, (std::vector<HandScore::Pattern>{{0, 1}, {31, 1}}));
}

// 推倒胡 is "no other pattern": a place of the winning card, or a reading, that scores one wins
// the tie at 1 han over one that scores none, whichever comes first.
TEST(HandScorer, TheFallbackNeverStandsBesideAnOrdinaryPattern) {
  const struct {
    const char* what;
    Win win;
    // The complete expected list in order, so a stray {0, 1} fails the comparison. In the second
    // case indicator 2 points at the 3m, which is held twice, hence the treasure of 2.
    std::vector<HandScore::Pattern> patterns;
  } cases[] = {
      {"3m ends 12m (an edge) or starts 345m (two-sided)",
       {"123m345m678p234s55s", {}, "3m"},
       {{Patterns::kPinfu, 1}}},
      {"... with a treasure beside it",
       {"123m345m678p234s55s", {}, "3m", Flags({.indicators = {2}})},
       {{Patterns::kPinfu, 1}, {Patterns::kTreasure, 2}}},
      {"333s 456s 456s with 66s, or 33s 345s 456s 666s",
       {"111m33344556666s", {}, "1m"},
       {{Patterns::kOneDoubleChow, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto score = ScoreOf(c.win);
    ASSERT_TRUE(score.ok()) << score.error();
    EXPECT_EQ(score->patterns, c.patterns);
  }
}

// Three cases where a hand that earns a larger pattern also meets the smaller one. Listing both
// would count the same feature twice.
TEST(HandScorer, TheLargerPatternReplacesTheSmaller) {
  // Two pairs of equal chows also contain one such pair, so pattern 13 has to give way to 19.
  auto twoDouble = ScoreOf({"112233m556677p99s", {}, "1m"});
  auto fullFlush = ScoreOf({"123m456m777m999m22m", {}, "2m"});
  // Both flags are set, as a double ready hand is also a ready one; only pattern 2 may remain.
  auto doubleReady = ScoreOf({kPlain, {}, "2m", Flags({.ready = true, .doubleReady = true})});
  ASSERT_TRUE(twoDouble.ok() && fullFlush.ok() && doubleReady.ok());
  EXPECT_TRUE(twoDouble->Has(19));
  EXPECT_FALSE(twoDouble->Has(13));
  EXPECT_TRUE(fullFlush->Has(30));
  EXPECT_FALSE(fullFlush->Has(27));
  EXPECT_TRUE(doubleReady->Has(2));
  EXPECT_FALSE(doubleReady->Has(1));
}

// Some hands split into sets in more than one way, and a card may complete more than one of those
// sets. The score takes a single choice, the one worth the most han. Each case checks a pattern
// that only the expected choice can have and one that only the rejected choice would add.
TEST(HandScorer, TheReadingWithTheMostHanCounts) {
  // Self-drawn: as pongs 三暗刻 and 三連刻 (2 + 2) beat the chows' 一盃口 (1).
  auto pongs = ScoreOf({"111222333m456p77s", {}, "3m", Flags({.selfDrawn = true})});
  ASSERT_TRUE(pongs.ok());
  EXPECT_TRUE(pongs->Has(20));
  EXPECT_TRUE(pongs->Has(17));
  // Pattern 13 belongs to the split into three 123m chows. It may not be mixed into the score of
  // the pongs.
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
  // Pattern 14 needs the chows and 22 needs the seven pairs, so these two checks show which
  // reading won.
  EXPECT_TRUE(sets->Has(14));
  EXPECT_FALSE(sets->Has(22));
  // ... but with an edge wait they tie and seven pairs holds its own: the total is 2 either way.
  auto tie = ScoreOf({"112233m556677p99s", {}, "3m"});
  ASSERT_TRUE(tie.ok());
  // The 12m is an edge wait, so pattern 14 is lost and 2 han stand against 2. Only the total is
  // checked here, not which reading gave it.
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
  // Adds up the listed han by hand. The cap applies in Total and leaves the entries alone: 6 + 3 +
  // 2 + 1 + 1 + 1 = 14 here, against a total of 13.
  int raw = 0;
  for (const auto& p : capped->patterns) raw += p.han;
  EXPECT_EQ(raw, 14);
  // Shows that the 13 below comes from the cap and not from a limit.
  EXPECT_TRUE(capped->limits.empty());
  EXPECT_EQ(capped->Total(), 13);
  EXPECT_EQ(capped->Tier(), 7);
  ExpectClientAgrees(*capped);

  // Any limit makes 13 and stands alone: the ordinary patterns are not listed.
  auto limit = ScoreOf({kPlain, {}, "2m", Flags({.selfDrawn = true, .firstDraw = true})});
  ASSERT_TRUE(limit.ok());
  // The dealer flag is unset, so a self-drawn win on the first draw is limit 19; with the flag it
  // would be 18.
  EXPECT_EQ(limit->limits, (std::vector<std::uint8_t>{19}));
  // The self-draw would earn pattern 15 if no limit were met.
  EXPECT_TRUE(limit->patterns.empty());
  EXPECT_EQ(limit->Total(), 13);
  ExpectClientAgrees(*limit);

  // Several limits together, listed ascending.
  auto many = ScoreOf({"666m777m888m999m55m", {}, "5m", Flags({.selfDrawn = true})});
  ASSERT_TRUE(many.ok());
  // The win is on the 5m pair, so all four pongs are concealed (3); they run 6, 7, 8, 9 in one
  // suit (5); and the characters add up to 100 (12).
  EXPECT_EQ(many->limits, (std::vector<std::uint8_t>{3, 5, 12}));
}

TEST(HandScorer, TreasureCountsEachIndicatedCardHeld) {
  // The 9m points at 1m (held once); 4z at 1z, 7z at 5z, held as a kong and a pong.
  const Win win{
      "1m23m567p99s", {Kong("1z"), Pong("5z")}, "9s", Flags({.indicators = {9, 34, 37, 9}})};
  auto score = ScoreOf(win);
  ASSERT_TRUE(score.ok());
  // The next line calls back(), which needs a list with something in it.
  ASSERT_FALSE(score->patterns.empty());
  // The 9m indicator is shown twice and the 1m is held once, giving 2; the east kong gives 4 and
  // the red pong 3, so the treasure is 9 han in one entry.
  EXPECT_EQ(score->patterns.back(), (HandScore::Pattern{31, 2 + 4 + 3}));
  EndMJ13Data end;
  // Written for player 0 this time, so the result is read from Data[0].
  EndRecord::FillScore(*score, end, 0);
  EXPECT_EQ(end.Data[0].TreasureTi, 9);
  // One bit per pattern id: bit 3 for the red dragon pong and bit 31 for the treasure. The
  // fallback's bit 0 stays clear because pattern 3 was scored.
  EXPECT_EQ(end.Data[0].HUType, (1u << 3) | (1u << 31));
  ExpectClientAgrees(*score);
}

// Each indicator scores every copy of the card it points at, melds included, once per
// indicator shown; the table passes the lower indicators too when the winner was ready.
TEST(HandScorer, TreasurePerIndicatedCard) {
  struct Case {
    std::vector<std::uint8_t> indicators;
    int han;  // 0 = no treasure listed
  };
  // One hand serves all the cases: 1m, 2m and 3m once each, 567p, a pair of 9s, a kong of east and
  // a pong of red. In the last case 9, 34 and 37 give 1 + 4 + 3 = 8, indicators 1 and 2 add the 2m
  // and the 3m, and 3, 11 and 12 point at 4m, 2p and 3p, which are not held, so the sum is 10.
  const std::vector<Case> cases = {
      {{9}, 1},                            // 9m points at the 1m, held once
      {{9, 9}, 2},                         // the same indicator twice counts twice
      {{34}, 4},                           // north points at the east kong
      {{37}, 3},                           // white points at the red pong
      {{8}, 0},                            // the 9m is not held
      {{0, 10}, 0},                        // no card
      {{9, 34, 37, 1, 2, 3, 11, 12}, 10},  // upper and lower: 2m, 3m held once each
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.indicators));
    auto score = ScoreOf(
        {"1m23m567p99s", {Kong("1z"), Pong("5z")}, "9s", Flags({.indicators = c.indicators})});
    ASSERT_TRUE(score.ok()) << score.error();
    // Treasure comes last in the list, so looking at the final entry is enough. The check for an
    // empty list has to come first, as back() needs an element.
    const bool listed = !score->patterns.empty() && score->patterns.back().id == 31;
    // With no indicated card held the entry is left out altogether; it is not listed with 0 han.
    EXPECT_EQ(listed, c.han > 0);
    if (listed) {
      EXPECT_EQ(score->patterns.back().han, c.han);
    }
  }
  // A limit stands alone: its treasure is not listed either.
  auto limit = ScoreOf({"19m19p19s12345677z", {}, "7z", Flags({.indicators = {9, 9}})});
  ASSERT_TRUE(limit.ok());
  // The two 9m indicators point at a 1m the hand does hold, so the empty list is due to the limit
  // and not to a miss.
  EXPECT_TRUE(limit->patterns.empty());
}

// HandNotation::Of accepts all of these hands, so each refusal comes from Score.
TEST(HandScorer, RefusesWhatIsNotAWin) {
  // Thirteen cards: the hand is ready, but nothing has completed it.
  EXPECT_FALSE(HandScorer::Score(HandNotation::Of("123m456p789s1122z"), {.winningCard = 31}).ok());
  // The hand itself is complete, but the winning card 5 (5m) is not in it.
  EXPECT_FALSE(HandScorer::Score(HandNotation::Of("123m456p789s11122z"), {.winningCard = 5}).ok());
  // Thirteen unrelated counts only on the first draw, and that flag is not set.
  EXPECT_FALSE(HandScorer::Score(HandNotation::Of("147m258p369s11234z"), {.winningCard = 31}).ok());
  // Thirteen unrelated on the first draw, but the pair within two of the 1m.
  EXPECT_FALSE(HandScorer::Score(HandNotation::Of("1338m258p369s1234z"),
                                 {.winningCard = 3, .selfDrawn = true, .firstDraw = true})
                   .ok());
}

TEST(Card, IndicatorsWrapWithinTheirGroup) {
  const std::vector<std::pair<std::uint8_t, std::uint8_t>> cases = {
      {1, 2}, {9, 1}, {19, 11}, {29, 21}, {31, 32}, {34, 31}, {35, 36}, {37, 35}};
  // The unary plus turns the uint8_t into an int, so a failure prints a number instead of a
  // character.
  for (auto [indicator, card] : cases) EXPECT_EQ(Card::Successor(indicator), card) << +indicator;
  // Codes 10, 20 and 30 are the gaps between the groups, 0 lies below the first card and 38 just
  // past the last dragon.
  for (std::uint8_t bad : {0, 10, 20, 30, 38}) EXPECT_FALSE(Card::IsValid(bad)) << +bad;
}

}  // namespace
}  // namespace mj::server

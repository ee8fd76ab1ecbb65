/*
 * Checks which player-state fields SharedEvents writes for each kind of scene, when it calls its
 * follow-ups, and what it says of a hand that ended after the player left. A test puts known
 * values in the static fields of GameDataManager, passes Handle() an event code with a parameter
 * table, then looks at the fields and at what the fixture's callbacks recorded. The tables come
 * from two complete events by dropping, replacing or adding keys. Code 3 is the wallet, 4 the
 * access and 7 the rolling message.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/GameDataManager.h"
#include "app/SharedEvents.h"

namespace mj {
namespace {

using Kind = SharedEvents::SceneKind;
using GDM = GameDataManager;

// The player-state fields the shared events write, in one comparable record.
struct Wallet {
  // The order matters: Now(), kBefore and the expected records below fill these by position.
  std::int32_t gold, rgem, score, maxBet, gift;
  bool big;
  bool operator==(const Wallet&) const = default;
  // GoogleTest finds this by argument-dependent lookup and prints the named fields when a
  // comparison fails, instead of raw bytes.
  friend void PrintTo(const Wallet& w, std::ostream* os) {
    *os << "gold " << w.gold << " rgem " << w.rgem << " score " << w.score << " maxBet " << w.maxBet
        << " gift " << w.gift << " big " << w.big;
  }
};
Wallet Now() {
  return {GDM::g_goldcoin, GDM::g_rgem,           GDM::g_score,
          GDM::g_maxBet,   GDM::g_giftSilverCoin, GDM::g_BigMunkun};
}
void Set(const Wallet& w) {
  GDM::g_goldcoin = w.gold;
  GDM::g_rgem = w.rgem;
  GDM::g_score = w.score;
  GDM::g_maxBet = w.maxBet;
  GDM::g_giftSilverCoin = w.gift;
  GDM::g_BigMunkun = w.big;
}

// The five numbers differ from one another and from the amounts in the two events below, so a
// skipped write or one to the wrong field shows up.
constexpr Wallet kBefore{1, 2, 3, 4, 5, false};

// Key 0 is the sub-code; keys 1, 2 and 3 go to gold, rgem and score in a scene that keeps them
// all.
const ParameterTable kWalletEvent{
    {0, std::uint8_t{1}}, {1, std::int32_t{10}}, {2, std::int32_t{20}}, {3, std::int32_t{30}}};
// After the sub-code, keys 1 to 5 go to maxBet, big, score, gold and gift, in that order; the
// lobby keeps only 1, 2 and 5.
const ParameterTable kAccessEvent{
    {0, std::uint8_t{1}},   {1, std::int32_t{8}},   {2, true},
    {3, std::int32_t{300}}, {4, std::int32_t{400}}, {5, std::int32_t{50}}};

// Takes the table by value, so the shared constant stays whole for the other cases.
ParameterTable Without(ParameterTable t, std::uint8_t key) {
  t.Erase(key);
  return t;
}
// Replaces the key's value, or adds the key if the table lacks it, as with keys 11 to 13 below.
ParameterTable With(ParameterTable t, std::uint8_t key, ParameterValue v) {
  t.Set(key, std::move(v));
  return t;
}

class SharedEventsTest : public ::testing::Test {
 protected:
  SharedEventsTest() {
    GDM::ResetToStartValues();
    Set(kBefore);
  }
  // The fields are process-wide, so without this the next test would start from these values.
  ~SharedEventsTest() override { GDM::ResetToStartValues(); }

  SharedEvents Make(Kind kind) {
    // The callbacks capture the fixture, so the object returned must not outlive the test.
    return SharedEvents(kind, {.walletUpdated = [this] { ++walletFollowUps; },
                               .accessGranted = [this] { ++accessFollowUps; },
                               .rollMessage = [this](std::string t) { rolled.push_back(t); }});
  }

  int walletFollowUps = 0;
  int accessFollowUps = 0;
  std::vector<std::string> rolled;
};

TEST_F(SharedEventsTest, EachSceneStoresItsOwnKeysOfTheWalletAndTheAccess) {
  struct Case {
    const char* name;
    Kind kind;
    std::uint8_t code;
    ParameterTable event;
    // True means the event was meant for this scene, even if a bad key then cut it short; a
    // foreign code, another sub-code or a key 0 of the wrong type gives false.
    bool handled;
    Wallet after;
    int followUps;  // of the event's own kind
  };
  // For example, lobby access without key 3 stores maxBet 8 and big true, then stops: gift stays 5
  // although key 5 was sent with 50. In the same way the bet table, which keeps only key 3 of the
  // wallet, still stops at a missing key 2 and leaves score at 3.
  const std::vector<Case> cases = {
      {"lobby wallet", Kind::Lobby, 3, kWalletEvent, true, {10, 20, 30, 4, 5, false}, 1},
      {"bet table wallet: silver only",
       Kind::BetTable,
       3,
       kWalletEvent,
       true,
       {1, 2, 30, 4, 5, false},
       1},
      {"table ignores the wallet", Kind::Table, 3, kWalletEvent, false, kBefore, 0},
      {"console ignores the wallet", Kind::Console, 3, kWalletEvent, false, kBefore, 0},
      {"lobby access: 1, 2, 5", Kind::Lobby, 4, kAccessEvent, true, {1, 2, 3, 8, 50, true}, 1},
      {"table access: 1 to 5", Kind::Table, 4, kAccessEvent, true, {400, 2, 300, 8, 50, true}, 1},
      {"bet table ignores the access", Kind::BetTable, 4, kAccessEvent, false, kBefore, 0},
      // A key missing or mistyped ends the handling there: the fields before it stay stored,
      // those after it are not, even when they were sent, and there is no follow-up.
      {"lobby access without key 5",
       Kind::Lobby,
       4,
       Without(kAccessEvent, 5),
       true,
       {1, 2, 3, 8, 5, true},
       0},
      {"lobby access stops at key 3, which it does not keep",
       Kind::Lobby,
       4,
       Without(kAccessEvent, 3),
       true,
       {1, 2, 3, 8, 5, true},
       0},
      {"table access with a mistyped key 3",
       Kind::Table,
       4,
       With(kAccessEvent, 3, std::uint8_t{9}),
       true,
       {1, 2, 3, 8, 5, true},
       0},
      {"table access without key 5",
       Kind::Table,
       4,
       Without(kAccessEvent, 5),
       true,
       {400, 2, 300, 8, 5, true},
       0},
      {"lobby wallet without key 2",
       Kind::Lobby,
       3,
       Without(kWalletEvent, 2),
       true,
       {10, 2, 3, 4, 5, false},
       0},
      {"bet table wallet without key 2: its silver comes after", Kind::BetTable, 3,
       Without(kWalletEvent, 2), true, kBefore, 0},
      {"another sub-code", Kind::Lobby, 3, With(kWalletEvent, 0, std::uint8_t{2}), false, kBefore,
       0},
      {"key 0 not a byte", Kind::Table, 4, With(kAccessEvent, 0, std::int32_t{1}), false, kBefore,
       0},
  };
  for (const Case& c : cases) {
    Set(kBefore);
    walletFollowUps = accessFollowUps = 0;
    const SharedEvents events = Make(c.kind);
    EXPECT_EQ(events.Handle(c.code, c.event), c.handled) << c.name;
    EXPECT_EQ(Now(), c.after) << c.name;
    // The code picks the counter that should have moved; the other one must stay at 0, so a
    // follow-up of the wrong kind is caught too.
    EXPECT_EQ(c.code == 3 ? walletFollowUps : accessFollowUps, c.followUps) << c.name;
    EXPECT_EQ(c.code == 3 ? accessFollowUps : walletFollowUps, 0) << c.name;
  }
}

TEST_F(SharedEventsTest, TheRollingMessageReachesThePanelOfEveryServerScene) {
  for (Kind kind : {Kind::Lobby, Kind::BetTable, Kind::Table, Kind::Console}) {
    rolled.clear();
    const SharedEvents events = Make(kind);
    EXPECT_TRUE(events.Handle(7, {{0, std::uint8_t{1}}, {1, std::string("開桌囉")}}));
    // A text of the wrong type still counts as handled but rolls nothing, while sub-code 3 is not
    // handled at all.
    EXPECT_TRUE(events.Handle(7, {{0, std::uint8_t{1}}, {1, std::int32_t{5}}}));
    EXPECT_FALSE(events.Handle(7, {{0, std::uint8_t{3}}, {1, std::string("status")}}));
    EXPECT_EQ(rolled, std::vector<std::string>{"開桌囉"});
  }
  EXPECT_EQ(Now(), kBefore);
}

// A hand the player left for the lobby ends: its wallet update carries the result, said on the
// rolling line of a scene that has one, else kept for the lobby; a malformed result says nothing.
TEST_F(SharedEventsTest, TheResultOfAHandLeftForTheLobbyIsSaidOnceOnTheRollingLine) {
  // Key 11 tells how the hand ended (2 the opponent won, 1 the player won) and key 12 is the
  // signed amount, which the line words as won or lost without the sign.
  const ParameterTable lost =
      With(With(With(kWalletEvent, 11, std::uint8_t{2}), 12, std::int32_t{-30}), 13, false);
  SharedEvents lobby = Make(Kind::Lobby);
  EXPECT_TRUE(lobby.Handle(3, lost));
  EXPECT_EQ(rolled, std::vector<std::string>{"離桌後結束的牌局：對手胡牌，輸了 30 銀幣"});
  EXPECT_EQ(walletFollowUps, 1);
  // This is the 30 of wallet key 3; the -30 of key 12 goes into the text and is not taken off the
  // score.
  EXPECT_EQ(GDM::g_score, 30);

  // With no callbacks given, the line is kept in g_AwayLine instead, and the wallet is handled
  // without a follow-up.
  const SharedEvents quiet(Kind::BetTable, {});
  EXPECT_TRUE(quiet.Handle(3, With(With(lost, 11, std::uint8_t{1}), 12, std::int32_t{30})));
  EXPECT_EQ(GDM::g_AwayLine, "離桌後結束的牌局：胡牌，贏得 30 銀幣");

  rolled.clear();
  // The line kept by the bet table above would otherwise fail the last check.
  GDM::g_AwayLine.clear();
  // A missing key, a mistyped amount, an unknown outcome and a plain wallet update: the wallet
  // part is complete in all four, so they still count as handled.
  for (const ParameterTable& bad : {Without(lost, 13), With(lost, 12, std::string("30")),
                                    With(lost, 11, std::uint8_t{9}), kWalletEvent}) {
    EXPECT_TRUE(lobby.Handle(3, bad));
  }
  EXPECT_TRUE(rolled.empty());
  EXPECT_TRUE(GDM::g_AwayLine.empty());
}

// A wallet update cut short at a missing or mistyped wallet key says nothing of its hand either:
// its keys come after the stop, and the line would tell of coins the wallet shown does not hold.
TEST_F(SharedEventsTest, ARefusedWalletUpdateSaysNothingOfItsAwayHand) {
  const ParameterTable won =
      With(With(With(kWalletEvent, 11, std::uint8_t{1}), 12, std::int32_t{30}), 13, false);
  // Both stop within the wallet keys, at 2 or at 3, although the keys of the hand are complete.
  for (const ParameterTable& bad : {Without(won, 2), With(won, 3, std::uint8_t{30})}) {
    for (Kind kind : {Kind::Lobby, Kind::BetTable}) {
      rolled.clear();
      GDM::g_AwayLine.clear();
      // One call has a rolling callback and the other has none, so both places where the line
      // could turn up are covered.
      EXPECT_TRUE(Make(kind).Handle(3, bad));
      EXPECT_TRUE(SharedEvents(kind, {}).Handle(3, bad));
      EXPECT_TRUE(rolled.empty());
      EXPECT_TRUE(GDM::g_AwayLine.empty());
      // The counter is not cleared between passes, so it covers all the updates so far.
      EXPECT_EQ(walletFollowUps, 0);
    }
  }
}

}  // namespace
}  // namespace mj

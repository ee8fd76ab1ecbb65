/*
 * Checks the message records against tables written by hand: each record must encode to its table,
 * survive the wire and decode back to the sample it came from. AllMessages builds the samples
 * through Case, which hides the record type behind function objects so that one loop can run the
 * same checks over unlike records. The loops then damage a copy of the table, by erasing a key,
 * changing a value's type or adding unknown keys, and compare what full decoding, naming and
 * prefix reading make of it. The last tests look more closely at optional keys, groups and the
 * members a prefix reached.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "protocol/BareMessage.h"
#include "protocol/BetTableAccess.h"
#include "protocol/ConsoleBroadcast.h"
#include "protocol/ConsoleGiftEvent.h"
#include "protocol/ConsoleGiftInterval.h"
#include "protocol/ConsoleInterstitialMode.h"
#include "protocol/ConsoleMaintenance.h"
#include "protocol/DeviceLogin.h"
#include "protocol/GamesServiceLogin.h"
#include "protocol/LoginRefusal.h"
#include "protocol/LoginReply.h"
#include "protocol/LotteryResult.h"
#include "protocol/MessageRecord.h"
#include "protocol/PrizeClaim.h"
#include "protocol/RegisterRequest.h"
#include "protocol/Registered.h"
#include "protocol/RollingMessage.h"
#include "protocol/SeatGrant.h"
#include "protocol/SeatRequest.h"
#include "protocol/StatusReport.h"
#include "protocol/TournamentRanking.h"
#include "protocol/TournamentShortStatus.h"
#include "protocol/TournamentStatus.h"
#include "protocol/VideoRewardPaid.h"
#include "protocol/WalletUpdate.h"
#include "wire/WireCodec.h"

namespace mj {
namespace {

using Key = ParameterTable::Key;

// These helpers fix the exact type a value has in the table, since the codec tells a byte from a
// 32-bit integer. B(4) is a byte and I(4) is not, so swapping them in a table below makes the
// comparison fail.
std::int32_t I(std::int32_t v) { return v; }
std::uint8_t B(int v) { return static_cast<std::uint8_t>(v); }
std::string S(const char* v) { return v; }

// One message record: a filled sample, the table a peer writes for it today (written out by
// hand, key by key, as the server and the client build them), and the keys whose absence
// alone still gives a record (optional keys, and the first key of an optional group).
struct MessageCase {
  std::string name;
  // The outer message code, taken from the record type. It travels beside the table, while key 0
  // inside the table holds the sub code.
  std::uint8_t code = 0;
  ParameterTable table;
  std::set<Key> optional;
  // True when a record comes out at all, whatever its values; the next member also requires those
  // values to equal the sample's.
  std::function<bool(const ParameterTable&)> decodes;
  std::function<bool(const ParameterTable&)> matches;
  std::function<ParameterTable()> encoded;
  // Whether a code and table are recognised as this record. This is a weaker question than
  // decoding: a table with a bad later key is still named.
  std::function<bool(std::uint8_t, const ParameterTable&)> names;
  // What DecodePrefix makes of a table: "whole" with the sample's values, else where it
  // stopped, the rows it read and whether those hold the table's values.
  std::function<std::string(const ParameterTable&)> prefix;
};

// Copies the entries whose key is strictly less than the given one, so the key where a read
// stopped is itself left out.
ParameterTable Below(const ParameterTable& table, Key key) {
  ParameterTable below;
  for (const auto& [k, v] : table) {
    if (k < key) below.Set(k, v);
  }
  return below;
}

// Turns a prefix read into one string that the tests can compare. A clean stop gives the bare
// reason, such as "key 9 is missing"; a wrong row count or wrong values add a suffix starting with
// a comma, which makes an exact comparison fail.
template <class R>
std::string PrefixOf(const R& sample, const ParameterTable& table) {
  const RecordPrefix<R> read = MessageRecord::DecodePrefix<R>(table);
  // A complete read can still differ from the sample: a table without an optional key decodes
  // whole but lacks that value.
  if (read.complete()) return *read == sample ? "whole" : "whole, other values";
  // An incomplete read must give a reason. Returning here also keeps substr(4) below from throwing
  // on an empty string.
  if (read.Why().empty()) return "no reason";
  // The stop's key: the number after "key ".
  const Key stop = static_cast<Key>(std::stoi(read.Why().substr(4)));
  // Counts the rows that end before the stop. A group's row counts only if its last key is below
  // the stop: with login key 9 missing, the hand group spanning keys 8 to 10 is not counted
  // although key 8 was present.
  const std::size_t rowsBelow = std::apply(
      [&](const auto&... row) { return (std::size_t{0} + ... + (row.LastKey() < stop ? 1 : 0)); },
      R::kFields);
  std::string said = read.Why();
  if (read.rows() != rowsBelow) said += ", " + std::to_string(read.rows()) + " rows";
  // Both sides are cut at the stop because encoding the partial record also writes required
  // members that were not read. For a stop inside a group the keys before it still count: with
  // login key 9 missing, key 8 must come back as 80.
  if (Below(MessageRecord::Encode(*read), stop) != Below(table, stop)) said += ", other values";
  return said;
}

// Builds one case from a sample and its table. The initialisers follow the declaration order of
// MessageCase, so a member added there needs its place here too. The lambdas keep their own copy
// of the sample because they outlive this call.
template <class R>
MessageCase Case(std::string name, R sample, ParameterTable table, std::set<Key> optional = {}) {
  return {
      std::move(name),
      R::kCode,
      std::move(table),
      std::move(optional),
      [](const ParameterTable& t) { return R::ToData(t).has_value(); },
      [sample](const ParameterTable& t) { return R::ToData(t) == sample; },
      [sample] { return sample.ToDictionary(); },
      [](std::uint8_t code, const ParameterTable& t) { return MessageRecord::Names<R>(code, t); },
      [sample](const ParameterTable& t) { return PrefixOf(sample, t); }};
}

// Has the optional mode and both optional groups set, so the full table runs from key 0 to 13. The
// coin and time values differ from one another, so two swapped keys show up as a mismatch.
LoginReply FullLogin() {
  return {.silverCoin = 1000,
          .nickname = "Na",
          .goldCoin = 30,
          .redGem = 40,
          .secondsToVideo = 50,
          .videoReward = 60,
          .interstitialMode = 2,
          .hand = RunningHand{.stake = 80, .bigStake = 90, .gold = true},
          .away = AwayHandResult{.result = 2, .coins = -120, .gold = false}};
}

std::vector<MessageCase> AllMessages() {
  // The same login with its optional parts removed; its table ends at key 6, and none of the keys
  // left may be absent.
  LoginReply plainLogin = FullLogin();
  plainLogin.interstitialMode.reset();
  plainLogin.hand.reset();
  plainLogin.away.reset();
  // The away group uses keys 11 to 13 here as in the login reply, which leaves a gap after the
  // wallet's own key 3.
  WalletUpdate awayWallet{.goldCoin = 10, .redGem = 20, .silverCoin = 30};
  awayWallet.away = AwayHandResult{.result = 1, .coins = 45, .gold = true};
  const ParameterTable loginKeys{{0, B(4)},  {1, I(1000)}, {2, S("Na")},  {3, I(30)}, {4, I(40)},
                                 {5, I(50)}, {6, I(60)},   {7, I(2)},     {8, I(80)}, {9, I(90)},
                                 {10, true}, {11, B(2)},   {12, I(-120)}, {13, false}};
  // In the login's optional set, 7 stands alone, 8 opens the hand group and 11 opens the away
  // group. Keys 9, 10, 12 and 13 are not listed, because once a group's first key is present the
  // rest of it is required.
  return {
      Case("login reply", FullLogin(), loginKeys, {7, 8, 11}),
      Case("login reply, no hand, no away, no mode", plainLogin,
           {{0, B(4)}, {1, I(1000)}, {2, S("Na")}, {3, I(30)}, {4, I(40)}, {5, I(50)}, {6, I(60)}},
           {}),
      Case("login refusal", LoginRefusal{.reason = 7, .minutes = 15},
           {{0, B(5)}, {1, B(7)}, {2, I(15)}}, {2}),
      Case("login refusal without minutes", LoginRefusal{.reason = 6}, {{0, B(5)}, {1, B(6)}}),
      Case("registered", Registered{.password = "pw-77"}, {{0, B(1)}, {1, S("pw-77")}}),
      Case("wallet update", WalletUpdate{.goldCoin = 10, .redGem = 20, .silverCoin = 30},
           {{0, B(1)}, {1, I(10)}, {2, I(20)}, {3, I(30)}}),
      Case("wallet update with an away hand", awayWallet,
           {{0, B(1)}, {1, I(10)}, {2, I(20)}, {3, I(30)}, {11, B(1)}, {12, I(45)}, {13, true}},
           {11}),
      Case("prize claim", PrizeClaim{.email = "prize@example", .account = "dev-1", .code = "c0de"},
           {{0, B(2)}, {1, S("prize@example")}, {2, S("dev-1")}, {3, S("c0de")}}),
      Case("bet-table access",
           BetTableAccess{.maxBet = 8,
                          .bigSlam = true,
                          .silverCoin = 300,
                          .goldCoin = 400,
                          .giftSilverCoin = 50},
           {{0, B(1)}, {1, I(8)}, {2, true}, {3, I(300)}, {4, I(400)}, {5, I(50)}}),
      Case("seat grant", SeatGrant{.silverCoin = 700, .bigSlam = true},
           {{0, B(3)}, {1, I(700)}, {2, true}}),
      Case("video reward paid", VideoRewardPaid{.silverCoin = 800, .secondsToVideo = 600},
           {{0, B(6)}, {1, I(800)}, {2, I(600)}}),
      Case("tournament status",
           TournamentStatus{.stage = 5,
                            .seconds = 12,
                            .coinsWon = 13,
                            .ranking = 14,
                            .award = 15,
                            .rankCount = 16,
                            .period = 17},
           {{0, B(1)},
            {1, B(5)},
            {2, I(12)},
            {3, I(13)},
            {4, I(14)},
            {5, I(15)},
            {6, I(16)},
            {7, I(17)}}),
      Case("tournament short status", TournamentShortStatus{.stage = 3}, {{0, B(2)}, {1, B(3)}}),
      Case("tournament ranking",
           TournamentRanking{.cells = {"1", "Na", "500", "1000"}, .period = 4},
           {{0, B(4)}, {1, std::vector<std::string>{"1", "Na", "500", "1000"}}, {2, I(4)}}),
      Case("lottery result", LotteryResult{.redGems = 300}, {{0, B(5)}, {1, I(300)}}),
      Case("rolling message", RollingMessage{.text = "開桌囉"}, {{0, B(1)}, {1, S("開桌囉")}}),
      Case("status report",
           StatusReport{.online = 21,
                        .top = "Na",
                        .giftEvent = true,
                        .giftIntervalMinutes = 45,
                        .interstitialMode = 1},
           {{0, B(3)}, {1, I(21)}, {2, S("Na")}, {3, true}, {4, I(45)}, {5, I(1)}}),
      Case("register", RegisterRequest{.name = "dev-1", .nickname = "guest12", .kind = 0},
           {{0, B(1)}, {1, S("dev-1")}, {2, S("guest12")}, {3, I(0)}}),
      Case("device login", DeviceLogin{.name = "dev-1", .password = "pw"},
           {{0, B(1)}, {1, S("dev-1")}, {2, S("pw")}}),
      Case("games-service login",
           GamesServiceLogin{.account = "g-1", .nickname = "Nb", .token = "tok"},
           {{0, B(2)}, {1, S("g-1")}, {2, S("Nb")}, {3, S("tok")}}),
      Case("seat request", SeatRequest{.stake = 5}, {{0, B(2)}, {1, I(5)}}),
      Case("console broadcast", ConsoleBroadcast{.text = "hi"}, {{0, B(1)}, {1, S("hi")}}),
      Case("console maintenance", ConsoleMaintenance{.minutes = -1}, {{0, B(4)}, {1, I(-1)}}),
      Case("console gift event", ConsoleGiftEvent{.on = true}, {{0, B(5)}, {1, true}}),
      Case("console gift interval", ConsoleGiftInterval{.minutes = 30}, {{0, B(6)}, {1, I(30)}}),
      Case("console interstitial mode", ConsoleInterstitialMode{.mode = 2}, {{0, B(7)}, {1, I(2)}}),
      Case("register refused", RegisterRefused{}, {{0, B(2)}}),
      Case("already logged in", AlreadyLoggedIn{}, {{0, B(3)}}),
      Case("bet-table maintenance", BetTableMaintenance{}, {{0, B(7)}}),
      Case("red-gem award", RedGemAwardRequest{}, {{0, B(2)}}),
      Case("lobby video reward", LobbyVideoRewardRequest{}, {{0, B(3)}}),
      Case("leave the table", LeaveTableRequest{}, {{0, B(5)}}),
      Case("bet-table access request", BetTableAccessRequest{}, {{0, B(1)}}),
      Case("leave the bet table", LeaveBetTableRequest{}, {{0, B(5)}}),
      Case("bet-table video reward", BetTableVideoRewardRequest{}, {{0, B(6)}}),
      Case("tournament status request", TournamentStatusRequest{}, {{0, B(1)}}),
      Case("tournament join", TournamentJoinRequest{}, {{0, B(2)}}),
      Case("tournament end", TournamentEndRequest{}, {{0, B(3)}}),
      Case("tournament ranking request", TournamentRankingRequest{}, {{0, B(4)}}),
      Case("console disconnect all", ConsoleDisconnectAll{}, {{0, B(2)}}),
      Case("console status request", ConsoleStatusRequest{}, {{0, B(3)}}),
  };
}

// The closest wrong type: what a careless peer would send instead.
ParameterValue WrongType(const ParameterValue& v) {
  // Each branch keeps the content and changes only the type, so a reader that converted between
  // types would be caught. Byte 4 becomes integer 4, true becomes byte 1, and integer -120 becomes
  // the unsigned 4294967176.
  if (const auto* b = std::get_if<std::uint8_t>(&v)) return std::int32_t{*b};
  if (const auto* f = std::get_if<bool>(&v)) return std::uint8_t{*f};
  if (const auto* i = std::get_if<std::int32_t>(&v)) return static_cast<std::uint32_t>(*i);
  if (const auto* s = std::get_if<std::string>(&v)) return std::vector<std::string>{*s};
  // A list shrinks to its first string; an empty list has no first element, so it becomes an empty
  // string.
  if (const auto* a = std::get_if<std::vector<std::string>>(&v)) {
    return a->empty() ? std::string() : a->front();
  }
  return std::uint8_t{0};
}

// The bytes on the wire are those of the table written by hand, and come back as the sample.
TEST(MessageRecords, WriteTheTablesWrittenByHandAndReadThemBack) {
  for (const MessageCase& c : AllMessages()) {
    SCOPED_TRACE(c.name);
    // Compares the tables before the bytes, so a failure here points to the record's own encoding
    // and not to the wire codec.
    EXPECT_EQ(c.encoded(), c.table);
    const auto bytes = WireCodec::EncodeMessage(c.code, c.table);
    EXPECT_EQ(WireCodec::EncodeMessage(c.code, c.encoded()), bytes);
    auto message = WireCodec::DecodeMessage(bytes);
    // A fatal check, since the lines below dereference the message. A failure ends the whole test,
    // not just this case.
    ASSERT_TRUE(message.ok()) << ToString(message.error());
    EXPECT_TRUE(c.matches(message->params));
    EXPECT_TRUE(c.names(c.code, message->params));
    EXPECT_EQ(c.prefix(message->params), "whole");
  }
}

TEST(MessageRecords, AMissingRequiredKeyOrAnyMistypedKeyRefusesTheRecord) {
  for (const MessageCase& c : AllMessages()) {
    for (const auto& [key, value] : c.table) {
      // Key 0 is left to its own test: damaging it stops the table from naming the record, which
      // would contradict the last expectation in this loop. Records that carry only the sub code
      // therefore check nothing here.
      if (key == ServerCode::kSubCodeKey) continue;
      SCOPED_TRACE(c.name + ", key " + std::to_string(key));
      ParameterTable missing = c.table;
      missing.Erase(key);
      // Erasing login key 8 still decodes, as a login without a hand, even though keys 9 and 10
      // remain. Erasing key 9 leaves an opened group incomplete, so the record is refused.
      EXPECT_EQ(c.decodes(missing), c.optional.count(key) == 1) << "missing";
      ParameterTable mistyped = c.table;
      mistyped.Set(key, WrongType(value));
      // Applies to optional keys as well: being allowed to be absent does not allow another type.
      EXPECT_FALSE(c.decodes(mistyped)) << "wrong type";
      EXPECT_TRUE(c.names(c.code, mistyped)) << "still names the record";
    }
  }
}

// The client's read keeps the rows before the bad key, with their values, and names the key;
// the optional keys' absence alone stops nothing.
TEST(MessageRecords, APrefixReadStopsAtTheFirstBadKeyAndKeepsTheRowsBefore) {
  for (const MessageCase& c : AllMessages()) {
    for (const auto& [key, value] : c.table) {
      if (key == ServerCode::kSubCodeKey) continue;
      SCOPED_TRACE(c.name + ", key " + std::to_string(key));
      ParameterTable missing = c.table;
      missing.Erase(key);
      const std::string whyMissing = "key " + std::to_string(key) + " is missing";
      if (c.optional.count(key) == 1) {
        // Only the first five characters are compared, because a record without its optional key
        // is complete but no longer equals the sample, giving "whole, other values".
        EXPECT_EQ(c.prefix(missing).substr(0, 5), "whole");
      } else {
        // Exact equality also checks the row count and the values, as a mismatch in either would
        // lengthen the string.
        EXPECT_EQ(c.prefix(missing), whyMissing);
      }
      ParameterTable mistyped = c.table;
      mistyped.Set(key, WrongType(value));
      const std::string said = c.prefix(mistyped);
      // The reason goes on to name the expected type, which depends on the key, so only this
      // beginning is compared. The check for a comma then stands in for exact equality, since the
      // added suffixes begin with one.
      const std::string head = "key " + std::to_string(key) + " is not ";
      EXPECT_EQ(said.substr(0, head.size()), head) << said;
      EXPECT_EQ(said.find(','), std::string::npos) << said;
    }
  }
}

TEST(MessageRecords, KeyZeroMustBeTheSubCodeAsAByte) {
  for (const MessageCase& c : AllMessages()) {
    SCOPED_TRACE(c.name);
    // Dereferenced without a check, so each table in AllMessages must hold key 0 as a byte.
    const auto sub = *c.table.GetByte(0);
    ParameterTable other = c.table;
    // Three ways to spoil the sub code: another number, the right number as a 32-bit integer, and
    // no key at all.
    other.Set(0, B(sub + 1));
    ParameterTable wide = c.table;
    wide.Set(0, std::int32_t{sub});
    ParameterTable none = c.table;
    none.Erase(0);
    for (const ParameterTable* t : {&other, &wide, &none}) {
      EXPECT_FALSE(c.decodes(*t));
      EXPECT_FALSE(c.names(c.code, *t));
      EXPECT_EQ(c.prefix(*t).substr(0, 6), "key 0 ");
    }
    // The reverse case: an intact table under the wrong message code must not name the record
    // either.
    EXPECT_FALSE(c.names(static_cast<std::uint8_t>(c.code + 1), c.table));
  }
}

// An older or newer peer's extra keys, between the known ones and after them.
TEST(MessageRecords, UnknownKeysAreIgnored) {
  for (const MessageCase& c : AllMessages()) {
    ParameterTable more = c.table;
    // 14 is the first key past the login's last one, 13. The added values are strings, so the test
    // also shows that an unknown key's type does not matter.
    for (Key k : {Key{14}, Key{99}, Key{255}}) more.Set(k, std::string("later"));
    EXPECT_TRUE(c.matches(more)) << c.name;
  }
  ParameterTable wallet{{0, B(1)}, {1, I(10)}, {2, I(20)}, {3, I(30)}};
  wallet.Set(12, I(45));  // an away key without its group's first key is no group
  auto read = WalletUpdate::ToData(wallet);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->away);
}

// The optional keys are written only when set, and a group's first key brings the whole group.
TEST(MessageRecords, AbsentOptionalKeysAreNotWritten) {
  LoginReply reply = FullLogin();
  reply.hand.reset();
  ParameterTable t = reply.ToDictionary();
  // Dropping the hand removes its three keys together, while the away group after it is still
  // written: the groups do not depend on each other.
  for (Key k : {8, 9, 10}) EXPECT_FALSE(t.Contains(k)) << int{k};
  EXPECT_TRUE(t.Contains(11));
  EXPECT_EQ(LoginReply::ToData(t), reply);

  // The same rule seen from the reader: keys 12 and 13 stay in the table, but without key 11 they
  // form no away result, and the hand is unaffected.
  ParameterTable partial = FullLogin().ToDictionary();
  partial.Erase(11);
  auto withoutAway = LoginReply::ToData(partial);
  ASSERT_TRUE(withoutAway);
  EXPECT_FALSE(withoutAway->away);
  EXPECT_EQ(withoutAway->hand, FullLogin().hand);
}

// What a handler asks of a prefix: which members it reached, their values, and why it stopped.
TEST(MessageRecords, APrefixSaysWhichMembersItReached) {
  // Key 8 opens the hand group and key 9 is missing, so the read stops inside the group. The away
  // keys 11 to 13 are intact but lie past the stop, so that member is not reached.
  ParameterTable noBigStake = FullLogin().ToDictionary();
  noBigStake.Erase(9);
  const auto login = MessageRecord::DecodePrefix<LoginReply>(noBigStake);
  EXPECT_FALSE(login.complete());
  EXPECT_EQ(login.Why(), "key 9 is missing");
  EXPECT_TRUE(login.Reached<&LoginReply::interstitialMode>());
  EXPECT_FALSE(login.Reached<&LoginReply::hand>());  // a group is reached whole or not
  EXPECT_FALSE(login.Reached<&LoginReply::away>());
  // Starts with another value, so the check below proves that Store wrote to it.
  std::string nickname = "before";
  EXPECT_TRUE(login.Store<&LoginReply::nickname>(nickname));
  EXPECT_EQ(nickname, "Na");

  ParameterTable noMode = FullLogin().ToDictionary();
  // An optional key that is absent counts as reached: the reader got to it and found nothing,
  // which differs from stopping before it.
  noMode.Erase(7);
  EXPECT_TRUE(
      MessageRecord::DecodePrefix<LoginReply>(noMode).Reached<&LoginReply::interstitialMode>());
  noMode.Set(7, B(2));  // an optional key present must have its type
  const auto modeAsByte = MessageRecord::DecodePrefix<LoginReply>(noMode);
  EXPECT_EQ(modeAsByte.Why(), "key 7 is not a 32-bit integer");
  EXPECT_TRUE(modeAsByte.Reached<&LoginReply::videoReward>());
  EXPECT_FALSE(modeAsByte.Reached<&LoginReply::interstitialMode>());

  // Key 3 has the wrong type, key 4 is absent and key 5 is good. Only the first problem is
  // reported, and the read does not resume at key 5.
  const ParameterTable access{{0, B(1)}, {1, I(7)}, {2, true}, {3, B(3)}, {5, I(50)}};
  const auto cut = MessageRecord::DecodePrefix<BetTableAccess>(access);
  EXPECT_EQ(cut.Why(), "key 3 is not a 32-bit integer");
  // The -1 values mark targets that a refused Store must leave alone; a zero could be mistaken for
  // a default that had been written.
  std::int32_t maxBet = 0, silver = -1, gift = -1;
  bool big = false;
  EXPECT_TRUE(cut.Store<&BetTableAccess::maxBet>(maxBet));
  EXPECT_TRUE(cut.Store<&BetTableAccess::bigSlam>(big));
  EXPECT_FALSE(cut.Store<&BetTableAccess::silverCoin>(silver));
  EXPECT_FALSE(cut.Store<&BetTableAccess::giftSilverCoin>(gift));  // past the stop, though sent
  EXPECT_EQ(std::tuple(maxBet, big, silver, gift), std::tuple(7, true, -1, -1));

  // A record with only a sub code is complete once key 0 matches; a different sub code leaves it
  // incomplete.
  const auto named = MessageRecord::DecodePrefix<ConsoleStatusRequest>({{0, B(3)}});
  EXPECT_TRUE(named.complete());
  EXPECT_FALSE(MessageRecord::DecodePrefix<ConsoleStatusRequest>({{0, B(4)}}).complete());
}

}  // namespace
}  // namespace mj

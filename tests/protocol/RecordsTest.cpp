/*
 * Checks that each record kind decodes from its parameter table, encodes back to it, and is
 * refused when the table is damaged. AllRecords wraps the samples in RecordCase objects whose
 * std::function members hide the record type, so one loop can drive all kinds. The damage tests
 * list a table's key paths with CollectPaths, alter a copy through Rewrite, and ask the case's
 * decoder for the outcome. The other tests build their own records for single rules, and the last
 * covers the envelope.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "protocol/MJ13Message.h"
#include "protocol/RecordCodec.h"
#include "protocol/SampleRecords.h"
#include "wire/WireCodec.h"

namespace mj {
namespace {

using Path = std::vector<ParameterTable::Key>;

// One record kind: the table a peer sends for its sample, and its decoder.
struct RecordCase {
  std::string name;
  std::uint8_t code = 0;
  ParameterTable table;
  std::function<bool(const ParameterTable&)> decodes;  // ToData gives a record
  std::function<bool(const ParameterTable&)> matches;  // ToData gives exactly the sample
  std::function<ParameterTable()> encoded;             // the sample through its field table
};

// R needs a static ToData returning an optional, operator==, and an overload of sample::Table. The
// lambdas hold their own copies of the sample, so a case stays usable after this call returns.
template <class R>
RecordCase Case(std::string name, ServerMJ13Code code, R sample) {
  return {std::move(name),
          static_cast<std::uint8_t>(code),
          sample::Table(sample),
          [](const ParameterTable& t) { return R::ToData(t).has_value(); },
          [sample](const ParameterTable& t) {
            auto r = R::ToData(t);
            return r.has_value() && *r == sample;
          },
          [sample] { return RecordCodec::Encode(sample); }};
}

std::vector<RecordCase> AllRecords() {
  return {Case("Start", ServerMJ13Code::START, sample::Start()),
          Case("Change", ServerMJ13Code::CHANGE, sample::Change()),
          Case("Check", ServerMJ13Code::CHECK, sample::Check()),
          Case("Select", ServerMJ13Code::SELECT, sample::Select()),
          Case("Tips", ServerMJ13Code::TIPS, sample::Tips()),
          Case("Lizh", ServerMJ13Code::LIZH, sample::Lizh()),
          Case("Magic", ServerMJ13Code::MAGIC, sample::Magic()),
          Case("Opportunity", ServerMJ13Code::OPPORTUNITY, sample::Opportunity()),
          Case("Donden", ServerMJ13Code::DONDEN, sample::Donden()),
          Case("Snapshot", ServerMJ13Code::SNAPSHOT, sample::Snapshot()),
          Case("End", ServerMJ13Code::END, sample::End())};
}

// Every key of a table and of its nested tables, outer keys before inner ones.
void CollectPaths(const ParameterTable& t, Path prefix, std::vector<Path>& out) {
  // Each key extends its own copy of prefix, so siblings do not see each other's keys. The Start
  // sample yields 16 paths: {0}, {1}, {1, 0} to {1, 12}, and {2}.
  for (const auto& [key, value] : t) {
    Path path = prefix;
    path.push_back(key);
    out.push_back(path);
    if (const auto* nested = std::get_if<NestedTable>(&value)) {
      CollectPaths(nested->get(), path, out);
    }
  }
}

// Replaces (or with an empty result erases) the value at path.
void Rewrite(ParameterTable& t, const Path& path, std::size_t depth,
             const std::function<std::optional<ParameterValue>(const ParameterValue&)>& change) {
  // The path must exist in t. A failed ASSERT leaves only this call, not the test that made it.
  const ParameterValue* v = t.Value(path[depth]);
  ASSERT_NE(v, nullptr);
  // Value gives read-only access, so an inner table is copied, changed by recursion and set back
  // at its key. For path {1, 12}, depth 0 copies the table at key 1 and depth 1 changes key 12 in
  // that copy.
  if (depth + 1 < path.size()) {
    ParameterTable inner = std::get<NestedTable>(*v).get();
    Rewrite(inner, path, depth + 1, change);
    t.Set(path[depth], NestedTable(std::move(inner)));
    return;
  }
  if (auto replacement = change(*v)) {
    t.Set(path[depth], std::move(*replacement));
  } else {
    t.Erase(path[depth]);
  }
}

std::string Describe(const std::string& record, const Path& path, const char* change) {
  std::string s = record + " key";
  for (auto k : path) s.append(" ").append(std::to_string(k));
  return s + ": " + change;
}

// The closest wrong type: what a careless peer would send instead.
std::optional<ParameterValue> WrongType(const ParameterValue& v) {
  // A byte 5 becomes an int32 5, so only the type can make the decoder refuse it.
  if (const auto* b = std::get_if<std::uint8_t>(&v)) return std::int32_t{*b};
  if (const auto* f = std::get_if<bool>(&v)) return std::uint8_t{*f};
  if (const auto* i = std::get_if<std::int32_t>(&v)) return static_cast<std::uint32_t>(*i);
  if (const auto* a = std::get_if<std::vector<std::uint8_t>>(&v)) {
    // The length stays the same, so a refusal cannot come from the array being short.
    return std::vector<bool>(a->size(), false);
  }
  if (const auto* a = std::get_if<std::vector<bool>>(&v)) {
    return std::vector<std::uint8_t>(a->size(), 0);
  }
  return std::uint8_t{0};  // a nested table
}

bool IsArray(const ParameterValue& v) {
  return std::holds_alternative<std::vector<std::uint8_t>>(v) ||
         std::holds_alternative<std::vector<bool>>(v);
}

// Callers check IsArray first, since std::get below throws on other types. delta turns unsigned in
// the sum, yet 13 + -1 still wraps round to 12; an empty array would wrap to a huge size instead.
std::optional<ParameterValue> Resize(const ParameterValue& v, int delta) {
  if (const auto* a = std::get_if<std::vector<std::uint8_t>>(&v)) {
    auto r = *a;
    r.resize(r.size() + delta, 99);
    return r;
  }
  auto r = std::get<std::vector<bool>>(v);
  r.resize(r.size() + delta, true);
  return r;
}

// The path must come from CollectPaths on a table with the same keys, since neither lookup is
// checked for null. The returned reference points into t and lasts only while t is alive and
// unmodified.
const ParameterValue& At(const ParameterTable& t, const Path& path) {
  const ParameterTable* table = &t;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) table = table->Find<ParameterTable>(path[i]);
  return *table->Value(path.back());
}

TEST(Records, SurviveTheWireUnchanged) {
  for (const RecordCase& c : AllRecords()) {
    SCOPED_TRACE(c.name);
    ParameterTable envelope{{0, c.code}, {1, NestedTable(c.table)}};
    auto bytes = WireCodec::EncodeMessage(MJ13Message::kEventCode, envelope);
    auto message = WireCodec::DecodeMessage(bytes);
    ASSERT_TRUE(message.ok()) << ToString(message.error());
    EXPECT_EQ(message->code, MJ13Message::kEventCode);
    auto received = MJ13Message::Open(message->params);
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->code, c.code);
    EXPECT_TRUE(c.matches(*received->record));
  }
}

// The sample tables are written out by hand, so this holds each field table to the layout a
// server sends, kind by kind, nested and conditional rows included.
TEST(Records, FieldTablesWriteTheTablesAServerSends) {
  for (const RecordCase& c : AllRecords()) {
    EXPECT_EQ(c.encoded(), c.table) << c.name;
  }
}

TEST(Records, AnyMissingMistypedOrShortKeyFailsTheWholeRecord) {
  for (const RecordCase& c : AllRecords()) {
    // The intact table must decode first, otherwise the refusals below would prove nothing.
    ASSERT_TRUE(c.matches(c.table)) << c.name;
    std::vector<Path> paths;
    CollectPaths(c.table, {}, paths);
    for (const Path& path : paths) {
      struct Change {
        const char* what;
        std::function<std::optional<ParameterValue>(const ParameterValue&)> apply;
      };
      // An empty result makes Rewrite erase the key. For Start, 16 paths with two changes each,
      // plus one shortened array at key 0, give 33 broken tables.
      std::vector<Change> changes = {
          {"missing", [](const ParameterValue&) { return std::nullopt; }},
          {"wrong type", WrongType},
      };
      if (IsArray(At(c.table, path))) {
        changes.push_back({"one short", [](const ParameterValue& v) { return Resize(v, -1); }});
      }
      for (const Change& change : changes) {
        SCOPED_TRACE(Describe(c.name, path, change.what));
        ParameterTable broken = c.table;
        Rewrite(broken, path, 0, change.apply);
        // This asks decodes and not matches, because a record with wrong contents would also make
        // matches false.
        EXPECT_FALSE(c.decodes(broken));
      }
    }
  }
}

TEST(Records, LongerArraysGiveTheirFirstElementsOnly) {
  for (const RecordCase& c : AllRecords()) {
    std::vector<Path> paths;
    CollectPaths(c.table, {}, paths);
    // All arrays are lengthened in one table; resizing leaves the keys alone, so the paths stay
    // valid. Start's dice {5, 6} become {5, 6, 99, 99, 99} and must still decode to {5, 6}.
    ParameterTable longer = c.table;
    for (const Path& path : paths) {
      if (!IsArray(At(c.table, path))) continue;
      Rewrite(longer, path, 0, [](const ParameterValue& v) { return Resize(v, 3); });
    }
    EXPECT_TRUE(c.matches(longer)) << c.name;
  }
}

TEST(Records, ConstructorsZero) {
  StartMJ13Data start;
  // Dice start at 1 and 2, while both hands start at zero.
  EXPECT_EQ(start.Dice, (std::array<std::uint8_t, 2>{1, 2}));
  EXPECT_EQ(start.HandCards, (std::array<std::array<std::uint8_t, 13>, 2>{}));
}

TEST(Records, DealFillsOnlyTheReceiversRow) {
  StartMJ13Data expected = sample::Start();
  ParameterTable t = sample::Table(expected);
  // Keys beyond 12 in the hand table do not reach the opponent's row.
  ParameterTable hand = *t.Find<ParameterTable>(1);
  // A decoder that read on past key 12 would put sevens in row 1, which is expected to stay zero.
  for (std::uint8_t k = 13; k < 26; ++k) hand.Set(k, std::uint8_t{7});
  t.Set(1, NestedTable(hand));
  // Five bytes where two are used: 3 and 4 must be taken and the rest ignored.
  t.Set(0, std::vector<std::uint8_t>{3, 4, 5, 6, 1});
  auto d = StartMJ13Data::ToData(t);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->Dice, (std::array<std::uint8_t, 2>{3, 4}));
  EXPECT_EQ(d->HandCards[0], expected.HandCards[0]);
  EXPECT_EQ(d->HandCards[1], (std::array<std::uint8_t, 13>{}));
}

TEST(Records, ReadyWithoutCardsIgnoresKeysFourAndFive) {
  LizhMJ13Data sent = sample::Lizh();
  ParameterTable t = sample::Table(sent);
  // With key 3 false, keys 4 and 5 are left unread, so a mistyped one and a missing one must both
  // pass.
  t.Set(3, false);
  t.Set(4, std::uint8_t{1});  // not read, so its type does not matter
  t.Erase(5);
  auto d = LizhMJ13Data::ToData(t);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->TingList, sent.TingList);
  EXPECT_EQ(d->CData, (std::array<MJ13CardData, 2>{}));
  // The encoder omits both card keys when the flag is false, so the mistyped key goes before the
  // comparison.
  t.Erase(4);
  EXPECT_EQ(RecordCodec::Encode(*d), t);
}

ParameterTable ZeroCardData() {
  return {{0, std::vector<std::uint8_t>(13, 0)},
          {1, std::uint8_t{0}},
          {2, std::vector<std::uint8_t>(16, 0)},
          {3, std::vector<std::uint8_t>(4, 0)},
          {4, std::uint8_t{0}},
          {5, std::uint8_t{0}}};
}

TEST(Records, EncodersWriteExactlyTheListedKeys) {
  // Fields not set here keep their defaults, and the expected tables list those too: the donden
  // request still carries a whole zero card table at key 3.
  SelectMJ13Data donden;
  donden.Action = SelectMJ13Data::DONDEN;
  MagicMJ13Data magic;
  magic.card = 23;
  ChangeMJ13Data change;
  change.pos_card[0] = 1;
  change.pos_card[12] = 1;
  std::vector<std::uint8_t> marked(13, 0);
  marked[0] = marked[12] = 1;

  struct {
    const char* name;
    ParameterTable got;
    ParameterTable want;
  } cases[] = {
      {"donden request",
       donden.ToDictionary(),
       {{0, std::uint8_t{0}},
        {1, std::uint8_t{6}},
        {2, std::vector<std::uint8_t>{0, 0, 0}},
        {3, NestedTable(ZeroCardData())}}},
      {"magic choice",
       magic.ToDictionary(),
       {{0, std::uint8_t{0}}, {1, std::vector<bool>(34, false)}, {2, std::uint8_t{23}}}},
      {"last opportunity done",
       OpportunityMJ13Data().ToDictionary(),
       {{0, std::uint8_t{0}}, {1, std::vector<std::uint8_t>(10, 0)}, {2, std::uint8_t{0}}}},
      {"exchange", change.ToDictionary(), {{0, std::uint8_t{0}}, {1, marked}}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(Envelope, BuildsOperationsAndOpensEvents) {
  SelectMJ13Data discard;
  discard.Action = SelectMJ13Data::DISCARD;
  discard.SelectParameter[0] = 15;
  ParameterTable op = MJ13Message::Build(ClientMJ13Code::OWN_TURN, discard);
  EXPECT_EQ(op, (ParameterTable{{0, std::uint8_t{11}}, {1, NestedTable(discard.ToDictionary())}}));
  EXPECT_EQ(MJ13Message::BuildReady(), (ParameterTable{{0, std::uint8_t{2}}}));

  // An unknown code is the caller's to ignore, not a broken envelope.
  const ParameterTable unknown{{0, std::uint8_t{12}}, {1, NestedTable()}};
  auto opened = MJ13Message::Open(unknown);
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(opened->code, 12);
  EXPECT_TRUE(opened->record->empty());

  // In order: no record, no code, a code that is not a byte, and a record that is not a table.
  const ParameterTable broken[] = {
      {{0, std::uint8_t{4}}},
      {{1, NestedTable()}},
      {{0, std::int32_t{4}}, {1, NestedTable()}},
      {{0, std::uint8_t{4}}, {1, std::vector<std::uint8_t>{1}}},
  };
  for (const auto& t : broken) EXPECT_FALSE(MJ13Message::Open(t).has_value());
}

}  // namespace
}  // namespace mj

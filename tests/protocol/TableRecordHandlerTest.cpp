#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleRecords.h"
#include "protocol/MJ13Message.h"
#include "protocol/RecordCodec.h"
#include "protocol/TableRecordHandler.h"

namespace mj {
namespace {

using Received = TableRecordHandler::Received;
using SC = ServerMJ13Code;

struct Call {
  std::string method;
  ParameterTable record;  // the typed record, encoded again
  bool operator==(const Call&) const = default;
};

// Each method says it was called, with what.
class Recorder : public TableRecordHandler {
 public:
  std::vector<Call> calls;
  std::vector<ParameterTable> raw;  // what the deal and the end were given beside the record

 private:
  template <class R>
  void Note(const char* method, const R& d) {
    calls.push_back({method, RecordCodec::Encode(d)});
  }
  void OnStart(const StartMJ13Data& d, const ParameterTable& record) override {
    Note("start", d);
    raw.push_back(record);
  }
  void OnChange(const ChangeMJ13Data& d) override { Note("change", d); }
  void OnCheck(const CheckMJ13Data& d) override { Note("check", d); }
  void OnMagic(const MagicMJ13Data& d) override { Note("magic", d); }
  void OnOpportunity(const OpportunityMJ13Data& d) override { Note("opportunity", d); }
  void OnEnd(const EndMJ13Data& d, const ParameterTable& record) override {
    Note("end", d);
    raw.push_back(record);
  }
  void OnLizh(const LizhMJ13Data& d) override { Note("lizh", d); }
  void OnDonden(const DondenMJ13Data& d) override { Note("donden", d); }
  void OnSelect(const SelectMJ13Data& d) override { Note("select", d); }
  void OnTips(const TipsMJ13Data& d) override { Note("tips", d); }
  void OnSnapshot(const SnapshotMJ13Data& d) override { Note("snapshot", d); }
};

struct Case {
  SC code;
  const char* method;
  ParameterTable table;   // as the server sends it
  ParameterTable record;  // the record it must decode to, encoded
};

std::vector<Case> Cases() {
  using namespace sample;
  return {
      {SC::START, "start", Table(Start()), RecordCodec::Encode(Start())},
      {SC::CHANGE, "change", Table(Change()), RecordCodec::Encode(Change())},
      {SC::CHECK, "check", Table(Check()), RecordCodec::Encode(Check())},
      {SC::MAGIC, "magic", Table(Magic()), RecordCodec::Encode(Magic())},
      {SC::OPPORTUNITY, "opportunity", Table(Opportunity()), RecordCodec::Encode(Opportunity())},
      {SC::END, "end", Table(End()), RecordCodec::Encode(End())},
      {SC::LIZH, "lizh", Table(Lizh()), RecordCodec::Encode(Lizh())},
      {SC::DONDEN, "donden", Table(Donden()), RecordCodec::Encode(Donden())},
      {SC::SELECT, "select", Table(Select()), RecordCodec::Encode(Select())},
      {SC::TIPS, "tips", Table(Tips()), RecordCodec::Encode(Tips())},
      {SC::SNAPSHOT, "snapshot", Table(Snapshot()), RecordCodec::Encode(Snapshot())},
  };
}

// Each server code reaches its own method once, with its record decoded; the deal and the end
// also get the table itself, extra keys and all.
TEST(TableRecordHandler, EachCodeCallsItsMethodWithTheDecodedRecord) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.method);
    Recorder r;
    ParameterTable sent = c.table;
    sent.Set(30, std::uint8_t{7});  // a key a later server may add
    EXPECT_EQ(r.Receive(static_cast<std::uint8_t>(c.code), sent), Received::kApplied);
    EXPECT_EQ(r.calls, (std::vector<Call>{{c.method, c.record}}));
    if (c.code == SC::START || c.code == SC::END) {
      EXPECT_EQ(r.raw, std::vector<ParameterTable>{sent});
    }
  }
}

// Nothing is called for a code without a record or for a record that does not decode; the
// answer says which. The envelope of event 5 is opened first.
TEST(TableRecordHandler, UnknownCodesBadRecordsAndBadEnvelopesCallNothing) {
  Recorder r;
  for (int code : {0, 1, 11, 12, 15, 255}) {
    EXPECT_EQ(r.Receive(static_cast<std::uint8_t>(code), sample::Table(sample::Tips())),
              Received::kUnknownCode)
        << code;
  }
  const ParameterTable broken{{0, std::int32_t{1}}};
  for (const Case& c : Cases()) {
    EXPECT_EQ(r.Receive(static_cast<std::uint8_t>(c.code), broken), Received::kBadRecord)
        << c.method;
  }
  EXPECT_TRUE(r.calls.empty());

  const auto tips = sample::Table(sample::Tips());
  EXPECT_EQ(r.ReceiveEvent(ParameterTable{{0, std::uint8_t{13}}}), Received::kNoEnvelope);
  EXPECT_EQ(r.ReceiveEvent(ParameterTable{{0, std::int32_t{13}}, {1, NestedTable(tips)}}),
            Received::kNoEnvelope);
  EXPECT_TRUE(r.calls.empty());
  EXPECT_EQ(r.ReceiveEvent(ParameterTable{{0, std::uint8_t{13}}, {1, NestedTable(tips)}}),
            Received::kApplied);
  EXPECT_EQ(r.calls, (std::vector<Call>{{"tips", RecordCodec::Encode(sample::Tips())}}));
}

}  // namespace
}  // namespace mj

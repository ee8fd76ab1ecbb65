#include <gtest/gtest.h>

#include <cstdint>

#include "protocol/EndMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "server/table/EndRecord.h"
#include "server/table/TablePlay.h"

namespace mj::server::test {
namespace {

// The settlement puts what was paid into the end records it held back; the clients read it.
TEST(EndRecord, SetPaidFillsTheHeldEndRecordsAndNothingElse) {
  // The other seat wins on the dealer's first discard.
  TablePlay t({"9m258p258s11z4567z", "333m12m456p789p11z", "3m"});
  t.Deal();
  // The discard's notice and the claim offer: no end record among them.
  for (const TableMessage& m : t.Play(0, TableMove::kDiscard, C("3m")).messages) {
    ParameterTable event = m.event;
    EXPECT_FALSE(EndRecord::SetPaid(event, 37));
    EXPECT_EQ(event, m.event);
  }
  t.Play(1, TableMove::kClaimWin);
  ASSERT_TRUE(t.engine.Ended());
  int ends = 0;
  for (const TableMessage& held : t.step.messages) {
    ParameterTable event = held.event;
    const auto opened = MJ13Message::Open(held.event);
    ASSERT_TRUE(opened);
    const bool end = opened->code == static_cast<std::uint8_t>(ServerMJ13Code::END);
    EXPECT_EQ(EndRecord::SetPaid(event, 37), end);
    if (!end) {
      EXPECT_EQ(event, held.event);
      continue;
    }
    ++ends;
    const auto before = EndMJ13Data::ToData(*opened->record);
    const auto after = EndMJ13Data::ToData(*MJ13Message::Open(event)->record);
    ASSERT_TRUE(before && after);
    EXPECT_FALSE(before->Paid);
    EXPECT_EQ(after->Paid, 37);
    EndMJ13Data rest = *after;
    rest.Paid.reset();
    EXPECT_EQ(rest, *before);
    // The seal beside it stays.
    EXPECT_TRUE(MJ13Message::Open(event)->record->Contains(TableEngine::kSeedKeyEnd));
  }
  EXPECT_EQ(ends, 2);
}

}  // namespace
}  // namespace mj::server::test

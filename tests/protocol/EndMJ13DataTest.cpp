#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "protocol/EndMJ13Data.h"
#include "protocol/RecordCodec.h"
#include "protocol/SampleRecords.h"

namespace mj {
namespace {

// Key 12, what the settlement moved: optional in both directions.
TEST(EndMJ13Data, ThePaidAmountIsAKeyOfItsOwnThatEitherSideMayLack) {
  const EndMJ13Data sample = sample::End();
  const struct {
    const char* name;
    std::optional<ParameterValue> key12;
    std::optional<std::int32_t> paid;
  } cases[] = {
      {"an older server's record", std::nullopt, std::nullopt},
      {"settled", std::int32_t{37}, 37},
      {"nothing paid", std::int32_t{0}, 0},
      // A bad key costs the figure, never the record that ends the hand.
      {"another type", std::uint8_t{37}, std::nullopt},
      {"below zero", std::int32_t{-1}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ParameterTable table = sample::Table(sample);
    if (c.key12) table.Set(EndMJ13Data::kPaidKey, *c.key12);
    const auto end = EndMJ13Data::ToData(table);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->Paid, c.paid);
    EndMJ13Data rest = *end;
    rest.Paid.reset();
    EXPECT_EQ(rest, sample);
    // An older client reads the field table alone, and never sees the key.
    EXPECT_EQ(RecordCodec::Decode<EndMJ13Data>(table), sample);
  }
}

TEST(EndMJ13Data, ThePaidAmountGoesOutOnlyWhenSet) {
  EndMJ13Data end = sample::End();
  EXPECT_FALSE(end.ToDictionary().Contains(EndMJ13Data::kPaidKey));
  EXPECT_EQ(end.ToDictionary(), RecordCodec::Encode(end));
  end.Paid = 480;
  EXPECT_EQ(end.ToDictionary().GetInt(EndMJ13Data::kPaidKey), 480);
  EXPECT_EQ(EndMJ13Data::ToData(end.ToDictionary()), end);
  // Held to what the key carries.
  ParameterTable record = RecordCodec::Encode(end);
  EndMJ13Data::WritePaid(record, std::int64_t{1} << 40);
  EXPECT_EQ(record.GetInt(EndMJ13Data::kPaidKey), INT32_MAX);
}

}  // namespace
}  // namespace mj

/*
 * Exercises WireCodec from both sides: tables built in memory go through encoding and back, and
 * hand-written bytes go straight to the decoder. The round trip also compares the bytes of a
 * second encoding, so a table may have only one encoded form. The malformed cases share one
 * parameterized test that expects a particular WireError for each input, not just a failure. The
 * rest cover ParameterTable itself, whose sorted unique keys the decoder also demands of its
 * input.
 */
#include <gtest/gtest.h>

#include <limits>

#include "wire/WireCodec.h"

namespace mj {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Holds the edges as well as the types: the lowest and highest key (0 and 255), empty strings and
// arrays, the smallest 64-bit integer, an unsigned value above the signed 32-bit range, and tables
// nested two deep.
ParameterTable EveryType() {
  ParameterTable nested{{0, std::uint8_t{7}}, {3, std::string("內")}};
  ParameterTable deeper{{1, NestedTable(nested)}};
  return ParameterTable{
      {0, std::uint8_t{255}},
      {1, true},
      {2, std::int32_t{-123456789}},
      {3, std::string("與伺服器斷線:0")},
      {4, Bytes{0, 1, 2, 250}},
      {5, std::vector<bool>{true, false, true}},
      {6, std::vector<std::string>{"", "a", "萬"}},
      {7, NestedTable(deeper)},
      {8, std::int16_t{-2}},
      {9, std::numeric_limits<std::int64_t>::min()},
      {10, std::uint32_t{4000000000u}},
      {11, 1.5f},
      {12, -0.25},
      {13, std::string()},
      {14, Bytes{}},
      {255, std::vector<std::string>{}},
  };
}

TEST(WireCodecTest, EveryTypeRoundTrips) {
  const ParameterTable table = EveryType();
  const Bytes wire = WireCodec::EncodeMessage(5, table);
  const auto decoded = WireCodec::DecodeMessage(wire);
  ASSERT_TRUE(decoded.ok()) << ToString(decoded.error());
  EXPECT_EQ(decoded->code, 5);
  EXPECT_EQ(decoded->params, table);
  // Canonical: encoding the decoded table gives the same bytes.
  EXPECT_EQ(WireCodec::EncodeMessage(decoded->code, decoded->params), wire);
}

// Key 0 holds an int 5, which would fit a byte, yet GetByte finds nothing. A wrong type and an
// absent key such as 9 look the same to the caller.
TEST(WireCodecTest, GettersNeverConvert) {
  const ParameterTable t{{0, std::int32_t{5}}, {1, std::uint8_t{5}}, {2, NestedTable()}};
  EXPECT_FALSE(t.GetByte(0).has_value());
  EXPECT_EQ(t.GetInt(0), 5);
  EXPECT_FALSE(t.GetInt(1).has_value());
  EXPECT_FALSE(t.GetBool(1).has_value());
  EXPECT_FALSE(t.GetByte(9).has_value());
  EXPECT_TRUE(t.GetTable(2).has_value());
  EXPECT_EQ(t.Find<ParameterTable>(1), nullptr);
}

// The second Set on key 9 replaces the byte with a string, so a replacement may change the type
// and the size stays 2.
TEST(WireCodecTest, SetKeepsKeysSortedAndReplaces) {
  ParameterTable t;
  t.Set(9, std::uint8_t{1});
  t.Set(2, std::uint8_t{2});
  t.Set(9, std::string("x"));
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t.begin()->first, 2);
  EXPECT_EQ(t.GetString(9), "x");
  EXPECT_TRUE(t.Erase(2));
  EXPECT_FALSE(t.Erase(2));
}

// Nest(3) gives 1 0 8, 1 0 8, 0: two tables of one entry (key 0, tag 8 for a table), then the zero
// count of an empty innermost one.
Bytes Nest(int levels) {
  // levels tables, each the only value (key 0) of the one around it.
  Bytes b;
  for (int i = 1; i < levels; ++i) b.insert(b.end(), {1, 0, 8});
  b.push_back(0);
  return b;
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct Malformed {
  const char* name;
  Bytes bytes;
  WireError error;
};

class WireCodecMalformedTest : public ::testing::TestWithParam<Malformed> {};

TEST_P(WireCodecMalformedTest, RefusedWithReason) {
  const auto result = WireCodec::DecodeTable(GetParam().bytes);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), GetParam().error) << ToString(result.error());
}

// A table is a count, then key, tag and value for each entry: in DuplicateKey, 2 entries are 4 1 1
// and 4 1 2. Lengths come low seven bits first, so FF FF FF FF 0F is the largest 32-bit value,
// well formed but longer than the input, while a last byte of 1F sets a 33rd bit. 80 00 spells
// zero in two bytes and is refused, which keeps the encoding unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, WireCodecMalformedTest,
    ::testing::Values(
        Malformed{"Empty", {}, WireError::kTruncated},
        Malformed{"CountWithoutEntries", {2, 0, 1, 5}, WireError::kLengthOverrun},
        Malformed{"TruncatedInt", {1, 0, 3, 1, 2}, WireError::kTruncated},
        Malformed{"StringLongerThanInput", {1, 0, 4, 10, 'a'}, WireError::kLengthOverrun},
        Malformed{"HugeClaimedLength",
                  {1, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F},
                  WireError::kLengthOverrun},
        Malformed{"VarintPastThirtyTwoBits",
                  {1, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F},
                  WireError::kBadLength},
        Malformed{"PaddedVarint", {1, 0, 5, 0x80, 0x00}, WireError::kBadLength},
        Malformed{"UnknownTag", {1, 0, 99, 0, 0}, WireError::kUnknownTag},
        Malformed{"TrailingBytes", {1, 0, 1, 7, 0}, WireError::kTrailingBytes},
        Malformed{"DuplicateKey", {2, 4, 1, 1, 4, 1, 2}, WireError::kKeyOrder},
        Malformed{"DescendingKeys", {2, 4, 1, 1, 3, 1, 2}, WireError::kKeyOrder},
        Malformed{"BoolTwo", {1, 0, 2, 2}, WireError::kBadBool},
        Malformed{"BoolArrayThree", {1, 0, 6, 2, 1, 3}, WireError::kBadBool},
        Malformed{"ArrayCountPastInput", {1, 0, 7, 100, 0, 0}, WireError::kLengthOverrun},
        Malformed{"InvalidUtf8", {1, 0, 4, 2, 0xC3, 0x28}, WireError::kBadText},
        Malformed{"OverlongUtf8", {1, 0, 4, 2, 0xC0, 0xAF}, WireError::kBadText},
        Malformed{"Surrogate", {1, 0, 4, 3, 0xED, 0xA0, 0x80}, WireError::kBadText},
        Malformed{"TooDeep", Nest(WireCodec::kMaxDepth + 1), WireError::kTooDeep},
        Malformed{"NestedTruncated", {1, 0, 8, 1, 0, 3, 1, 2, 3}, WireError::kTruncated}),
    [](const auto& c) { return std::string(c.param.name); });

// Pairs with the TooDeep case, which has just one level more, so the two pin the limit exactly.
TEST(WireCodecTest, DepthLimitIsInclusive) {
  EXPECT_TRUE(WireCodec::DecodeTable(Nest(WireCodec::kMaxDepth)).ok());
}

// The bytes 3, 0 are code 3 and an empty table. Without the 0 the table's count is missing, and a
// second 0 is left over.
TEST(WireCodecTest, MessageNeedsCodeAndExactlyOneTable) {
  EXPECT_EQ(WireCodec::DecodeMessage(Bytes{}).error(), WireError::kTruncated);
  EXPECT_EQ(WireCodec::DecodeMessage(Bytes{3}).error(), WireError::kTruncated);
  EXPECT_EQ(WireCodec::DecodeMessage(Bytes{3, 0, 0}).error(), WireError::kTrailingBytes);
  EXPECT_TRUE(WireCodec::DecodeMessage(Bytes{3, 0}).ok());
}

}  // namespace
}  // namespace mj

/*
 * Runs a table of texts through DecimalInt32::Parse and compares each result with the expected
 * number, or with nullopt where the text must be refused.
 */
#include <gtest/gtest.h>

#include <optional>

#include "util/DecimalInt32.h"

namespace mj {
namespace {

TEST(DecimalInt32, TakesAnOptionallySignedDecimalIn32BitsAndNothingElse) {
  struct {
    const char* text;
    // Comparing optionals keeps a parsed 0 apart from a refusal. The limits are tested from both
    // sides: 2147483647 is taken, 2147483648 is not.
    std::optional<std::int32_t> want;
  } cases[] = {
      {"15", 15},
      {"0", 0},
      {"-7", -7},
      {"+7", 7},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {" 15", std::nullopt},
      {"15 ", std::nullopt},
      {"1.5", std::nullopt},
      {"0x10", std::nullopt},
      {"1e3", std::nullopt},
      {"１５", std::nullopt},  // full-width digits
  };
  for (const auto& c : cases)
    EXPECT_EQ(DecimalInt32::Parse(c.text), c.want) << '"' << c.text << '"';
}

}  // namespace
}  // namespace mj

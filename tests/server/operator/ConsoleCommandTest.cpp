/*
 * Checks which operator requests parse and how the minutes left before maintenance are counted,
 * using hand-made parameter tables and times.
 */
#include <gtest/gtest.h>

#include "server/operator/ConsoleCommand.h"

namespace mj::server {
namespace {

TEST(ConsoleCommand, EachRequestNeedsItsKeyOfItsType) {
  struct Case {
    ParameterTable params;
    bool ok;
  } cases[] = {
      {{{0, std::uint8_t{1}}, {1, std::string("hello")}}, true},
      {{{0, std::uint8_t{1}}, {1, std::string()}}, false},
      {{{0, std::uint8_t{1}}, {1, std::int32_t{1}}}, false},
      {{{0, std::uint8_t{2}}}, true},
      {{{0, std::uint8_t{3}}}, true},
      {{{0, std::uint8_t{4}}, {1, std::int32_t{15}}}, true},
      {{{0, std::uint8_t{4}}, {1, std::string("15")}}, false},
      {{{0, std::uint8_t{4}}}, false},
      {{{0, std::uint8_t{5}}, {1, true}}, true},
      {{{0, std::uint8_t{5}}, {1, std::uint8_t{1}}}, false},
      {{{0, std::uint8_t{6}}, {1, std::int32_t{0}}}, false},
      {{{0, std::uint8_t{7}}, {1, std::int32_t{2}}}, true},
      {{{0, std::uint8_t{7}}, {1, std::int32_t{3}}}, false},
      {{{0, std::uint8_t{8}}}, false},
      {{{0, std::int32_t{1}}}, false},
  };
  // Key 0 must hold the request number as a byte, and key 1 the argument in the exact type that
  // request expects: a byte 1 does not pass for true, nor the text 15 for a number.
  for (const Case& c : cases) {
    auto parsed = ConsoleCommand::Parse(c.params);
    EXPECT_EQ(parsed.ok(), c.ok) << (parsed ? "" : parsed.error().message());
  }
}

TEST(ConsoleCommand, MaintenanceMinutesRoundUpAndEndAtZero) {
  ConsoleState s;
  EXPECT_EQ(s.MaintenanceMinutes(0), 0);
  s.maintenance = true;
  s.maintenanceAtMs = 15 * 60000;
  EXPECT_EQ(s.MaintenanceMinutes(0), 15);
  EXPECT_EQ(s.MaintenanceMinutes(1), 15);
  // One millisecond past minute 14 leaves 59999 ms, which still counts as a whole minute.
  EXPECT_EQ(s.MaintenanceMinutes(14 * 60000 + 1), 1);
  EXPECT_EQ(s.MaintenanceMinutes(15 * 60000), 0);
}

}  // namespace
}  // namespace mj::server

/*
 * Checks how an operator's request table becomes a ConsoleCommand, and what ConsoleState reports
 * back. Parse reads the request code from key 0 and, for the requests that take one, an argument
 * from key 1; the first test pins which tables are accepted and the second which field the
 * argument lands in. The remaining tests cover the status report and the minutes left until
 * maintenance.
 */
#include <gtest/gtest.h>

#include "server/operator/ConsoleCommand.h"

namespace mj::server {
namespace {

TEST(ConsoleCommand, EachRequestNeedsItsKeyOfItsType) {
  // The type counts as much as the value: request 5 takes a bool but not a uint8 1, and a code
  // sent as int32 is refused even though its value is 1. An empty text for request 1 is refused
  // too.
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
  for (const Case& c : cases) {
    auto parsed = ConsoleCommand::Parse(c.params);
    EXPECT_EQ(parsed.ok(), c.ok) << (parsed ? "" : parsed.error().message());
  }
}

TEST(ConsoleCommand, TheCommandHoldsTheValueItWasSent) {
  // Dereferences the result without a check, so it may be given only tables that parse; refusals
  // call Parse directly.
  auto parsed = [](ParameterTable t) { return *ConsoleCommand::Parse(t); };
  EXPECT_EQ(parsed({{0, std::uint8_t{1}}, {1, std::string("hello")}}).text, "hello");
  EXPECT_EQ(parsed({{0, std::uint8_t{4}}, {1, std::int32_t{15}}}).number, 15);
  EXPECT_EQ(parsed({{0, std::uint8_t{4}}, {1, std::int32_t{-1}}}).number, -1);  // ends it
  // A week, 7 * 24 * 60 = 10080 minutes, is the largest delay accepted; 10081 is refused below.
  EXPECT_EQ(parsed({{0, std::uint8_t{4}}, {1, std::int32_t{7 * 24 * 60}}}).number, 7 * 24 * 60);
  EXPECT_FALSE(ConsoleCommand::Parse({{0, std::uint8_t{4}}, {1, std::int32_t{7 * 24 * 60 + 1}}}));
  EXPECT_EQ(parsed({{0, std::uint8_t{6}}, {1, std::int32_t{1}}}).number, 1);
  EXPECT_EQ(parsed({{0, std::uint8_t{7}}, {1, std::int32_t{0}}}).number, 0);
  EXPECT_FALSE(ConsoleCommand::Parse({{0, std::uint8_t{7}}, {1, std::int32_t{-1}}}));
  EXPECT_TRUE(parsed({{0, std::uint8_t{5}}, {1, true}}).flag);
  EXPECT_FALSE(parsed({{0, std::uint8_t{5}}, {1, false}}).flag);
  EXPECT_EQ(parsed({{0, std::uint8_t{3}}}).subCode, 3);
}

// The report as the server sends it: event 7/3, key by key.
TEST(ConsoleCommand, TheStatusReportCarriesTheConsoleState) {
  ConsoleState s;
  s.giftEvent = true;
  s.giftIntervalMinutes = 45;
  s.interstitialMode = 2;
  // The count and the name come from the caller, the last three keys from the state.
  EXPECT_EQ(s.Report(12, "Na").ToDictionary(), (ParameterTable{{0, std::uint8_t{3}},
                                                               {1, std::int32_t{12}},
                                                               {2, std::string("Na")},
                                                               {3, true},
                                                               {4, std::int32_t{45}},
                                                               {5, std::int32_t{2}}}));
}

TEST(ConsoleCommand, MaintenanceMinutesRoundUpAndEndAtZero) {
  ConsoleState s;
  // Without the maintenance flag the answer is 0.
  EXPECT_EQ(s.MaintenanceMinutes(0), 0);
  s.maintenance = true;
  s.maintenanceAtMs = 15 * 60000;
  EXPECT_EQ(s.MaintenanceMinutes(0), 15);
  EXPECT_EQ(s.MaintenanceMinutes(1), 15);
  // 59999 ms are left here, which still counts as one whole minute; only at the set time itself
  // does it reach 0.
  EXPECT_EQ(s.MaintenanceMinutes(14 * 60000 + 1), 1);
  EXPECT_EQ(s.MaintenanceMinutes(15 * 60000), 0);
}

}  // namespace
}  // namespace mj::server

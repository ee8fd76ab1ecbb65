// The real server's /metrics, scraped over http on loopback as a dashboard would, while clients
// sign in, are refused, fail to log in and play a hand.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "ServerFixture.h"
#include "protocol/EndMJ13Data.h"
#include "protocol/MJ13Message.h"
#include "server/accounts/LoginReason.h"
#include "server/bots/TableBot.h"
#include "server/metrics/MetricsText.h"
#include "server/table/TableRefusal.h"
#include "server/web/WebHost.h"

namespace mj::test {
namespace {

using SC = ServerCode;
using Samples = std::map<std::string, double>;

// Fetches the metrics page and parses it into samples. It also keeps the raw text of the latest
// page, because the type lines, and the absence of a name or address, can only be checked on the
// text.
class Scraper {
 public:
  explicit Scraper(int port) : http_("127.0.0.1", port) {}

  // A request that fails, or a page that does not parse, is recorded as a test failure and gives
  // an empty map, so a caller's loop goes on to its own deadline. EXPECT is used because gtest's
  // ASSERT macros need a function that returns void.
  Samples Scrape() {
    auto res = http_.Get("/metrics");
    EXPECT_TRUE(res);
    if (!res) return {};
    EXPECT_EQ(res->status, 200);
    last_ = res->body;
    auto samples = ParseMetrics(res->body);
    EXPECT_TRUE(samples) << res->body;
    return samples.value_or(Samples{});
  }
  // Scrapes until done holds (the levels are handed over a few times a second).
  Samples ScrapeUntil(const std::function<bool(const Samples&)>& done) {
    // Running out of time is no failure here: the last samples come back as they are, so the
    // caller has to check again the levels it waited for.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Samples s = Scrape();
    while (!done(s) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      s = Scrape();
    }
    return s;
  }
  const std::string& last() const { return last_; }

 private:
  httplib::Client http_;
  std::string last_;
};

// Puts the key together as the page spells it: mjserver_store_seconds with purpose="login" is
// looked up as mjserver_store_seconds_count{purpose="login"}.
double Count(const Samples& s, const std::string& histogram, const std::string& label) {
  return Sample(s, histogram + "_count{" + label + "}");
}

// One client signs in and plays, a second fails two logins and a third stays silent. The counters
// run on from the server's start, so every expected number depends on all that was sent before it:
// a request added early shifts the later counts.
TEST(GameServerMetrics, AScrapeCountsSignInsRefusalsBadLoginsAndAHand) {
  server::ServerConfig config = RunningServer::Config();
  // Only one client asks for a seat below, so the wait before a bot takes the other one is kept
  // short.
  config.botWaitMs = 50;
  RunningServer server(config);
  // As mjserver's main wires it.
  auto web = server::WebHost::Start("127.0.0.1", 0, config.web, config.webLimits,
                                    [&server] { return server.game().metrics().Render(); });
  ASSERT_TRUE(web) << web.error();
  // The web host was started on port 0, which leaves the choice to the system, so the real port is
  // asked for here.
  Scraper scraper((*web)->Port());

  Client a(server);
  ASSERT_TRUE(a.SignIn(Guid(1)));
  Client b(server);
  Client c(server);  // connected, never signing in
  EXPECT_EQ(b.Login(Guid(1), "wrong")->GetByte(1), server::LoginReason::kWrongPassword);
  EXPECT_EQ(b.Login(Guid(2), "none")->GetByte(1), server::LoginReason::kNoAccount);
  a.Send(9, {{0, std::uint8_t{1}}});  // no such code
  a.Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestSeat}, {1, std::int32_t{1}}});  // lobby
  a.Send(SC::Op::kTable, {{0, std::uint8_t{2}}});  // not seated
  // Answered after the refusals, which are counted by then.
  a.Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestAccess}});
  ASSERT_TRUE(a.Take(SC::Ev::kBetTable, SC::BetTableEv::kAccess));

  // Two sessions are signing in: b, whose two logins both failed, and c, which never tried. The
  // wait covers only these levels.
  Samples s = scraper.ScrapeUntil([](const Samples& x) {
    return Sample(x, R"(mjserver_sessions{place="bet_table"})") == 1 &&
           Sample(x, R"(mjserver_sessions{place="signing_in"})") == 2;
  });
  EXPECT_EQ(Sample(s, R"(mjserver_sessions{place="bet_table"})"), 1);
  EXPECT_EQ(Sample(s, R"(mjserver_sessions{place="signing_in"})"), 2);
  EXPECT_EQ(Sample(s, R"(mjserver_sessions{place="lobby"})"), 0);
  // The two wrong_place refusals are the seat request from the lobby and the table message sent
  // while not seated. Each of b's failed logins counts twice, once under its own outcome and once
  // as a login refusal, which makes that reason 2.
  const std::map<std::string, double> counters = {
      {R"(mjserver_logins_total{outcome="ok"})", 1},
      {R"(mjserver_logins_total{outcome="bad_password"})", 1},
      {R"(mjserver_logins_total{outcome="no_account"})", 1},
      {R"(mjserver_logins_total{outcome="replaced"})", 0},
      {R"(mjserver_refusals_total{reason="unknown_operation"})", 1},
      {R"(mjserver_refusals_total{reason="wrong_place"})", 2},
      {R"(mjserver_refusals_total{reason="login"})", 2},
      {R"(mjserver_refusals_total{reason="bad_request"})", 0},
  };
  for (const auto& [key, want] : counters) EXPECT_EQ(Sample(s, key), want) << key;
  // Each operation is observed once: at its dispatch's return, or when its store work answers.
  const std::map<std::string, double> operations = {{"family=\"1\"", 1}, {"family=\"2\"", 3},
                                                    {"family=\"3\"", 0}, {"family=\"4\"", 2},
                                                    {"family=\"5\"", 1}, {"family=\"other\"", 1}};
  // Family 2 has three operations, a's good login and b's two bad ones. Refused operations are
  // timed as well: code 9 falls under "other", and family 4 counts the refused seat request along
  // with the access request.
  for (const auto& [label, want] : operations) {
    EXPECT_EQ(Count(s, "mjserver_operation_seconds", label), want) << label;
  }
  // An operation with store work is timed to its answer, so over the store work it waited on.
  for (const auto& [family, purpose] : {std::pair{"1", "register"}, std::pair{"2", "login"}}) {
    EXPECT_GT(Sample(s, std::string("mjserver_operation_seconds_sum{family=\"") + family + "\"}"),
              Sample(s, std::string("mjserver_store_seconds_sum{purpose=\"") + purpose + "\"}"))
        << family;
  }
  EXPECT_EQ(Count(s, "mjserver_store_seconds", "purpose=\"register\""), 1);
  // All three logins reach the store, including the one for a name that has no account.
  EXPECT_EQ(Count(s, "mjserver_store_seconds", "purpose=\"login\""), 3);
  EXPECT_EQ(Count(s, "mjserver_store_seconds", "purpose=\"wallet\""), 1);

  // A hand against the bot seat.
  a.Send(SC::Op::kBetTable, {{0, SC::BetTableOp::kRequestSeat}, {1, std::int32_t{1}}});
  // The same request was refused in the lobby; it passes now because access to the bet table was
  // given in between.
  ASSERT_TRUE(a.Take(SC::Ev::kBetTable, SC::BetTableEv::kSeat));
  s = scraper.ScrapeUntil([](const Samples& x) { return Sample(x, "mjserver_tables") == 1; });
  EXPECT_EQ(Sample(s, "mjserver_tables"), 1);
  EXPECT_EQ(Sample(s, R"(mjserver_sessions{place="seated"})"), 1);
  // Chooses the client's moves: each table event is fed to it, and the operations it returns are
  // sent as the client's own.
  server::TableBot moves;
  a.Send(MJ13Message::kOperationCode, server::TableBot().Hello());
  a.Send(MJ13Message::kOperationCode, {{0, std::uint8_t{9}}});  // a table message with no record
  // Runs until the END record, which is still handed to the bot before the loop ends. If no event
  // arrives, the assertion ends the test instead of letting it loop for good.
  for (bool ended = false; !ended;) {
    auto event = a.TakeAny(MJ13Message::kEventCode);
    ASSERT_TRUE(event) << "the table fell silent";
    ended = event->GetByte(0) == static_cast<std::uint8_t>(ServerMJ13Code::END);
    for (const ParameterTable& op : moves.OnMessage(*event)) {
      a.Send(MJ13Message::kOperationCode, op);
    }
  }
  // The access event arrives without being asked for: after the hand the player is put back at the
  // bet table.
  ASSERT_TRUE(a.Take(SC::Ev::kBetTable, SC::BetTableEv::kAccess));
  s = scraper.ScrapeUntil([](const Samples& x) { return Sample(x, "mjserver_tables") == 0; });
  EXPECT_EQ(Sample(s, "mjserver_tables"), 0);
  // The hand may be won or drawn, so the two outcomes are added up and must come to exactly one
  // finished hand.
  EXPECT_EQ(Sample(s, R"(mjserver_hands_finished_total{outcome="won"})") +
                Sample(s, R"(mjserver_hands_finished_total{outcome="drawn"})"),
            1);
  EXPECT_EQ(Sample(s, R"(mjserver_hands_finished_total{outcome="void"})"), 0);
  EXPECT_GE(Count(s, "mjserver_store_seconds", "purpose=\"settle\""), 1);
  EXPECT_EQ(Sample(s, R"(mjserver_refusals_total{reason="table_malformed"})"), 1);
  EXPECT_EQ(Sample(s, R"(mjserver_refusals_total{reason="table_other"})"), 0);
  // The family stood at 1 before the hand, so a count above 2 shows that the messages sent during
  // play were timed too.
  EXPECT_GT(Count(s, "mjserver_operation_seconds", "family=\"5\""), 2);

  // Every histogram's +Inf bucket is its count; the page names no account or address.
  std::size_t histograms = 0;
  for (const auto& [key, value] : s) {
    const auto at = key.find("_count{");
    if (at == std::string::npos) continue;
    ++histograms;
    // The 7 skips "_count{" and the 8 also drops the closing brace. From
    // mjserver_store_seconds_count{purpose="login"} this leaves purpose="login", and the bucket
    // looked up is mjserver_store_seconds_bucket{purpose="login",le="+Inf"}.
    const std::string labels = key.substr(at + 7, key.size() - at - 8);
    EXPECT_EQ(Sample(s, key.substr(0, at) + "_bucket{" + labels + ",le=\"+Inf\"}"), value) << key;
  }
  EXPECT_EQ(histograms, 16u);  // eight operation families, eight store purposes
  EXPECT_EQ(scraper.last().find(Guid(1)), std::string::npos);
  EXPECT_EQ(scraper.last().find("127.0.0.1"), std::string::npos);
  for (const char* family :
       {"mjserver_sessions gauge", "mjserver_tables gauge", "mjserver_hands_finished_total counter",
        "mjserver_operation_seconds histogram", "mjserver_store_seconds histogram",
        "mjserver_refusals_total counter", "mjserver_logins_total counter"}) {
    // The newline is part of the search, so the metric's kind has to end the line and a longer
    // word does not match.
    EXPECT_NE(scraper.last().find(std::string("# TYPE ") + family + "\n"), std::string::npos)
        << family;
  }
}

// Each refusal the table gives has a label of its own.
TEST(GameServerMetrics, EveryTableRefusalHasItsOwnReason) {
  using M = server::ServerMetrics;
  std::set<M::Refusal> seen;
  // Walks the enumerators by number, so it relies on them being consecutive from kMalformed to
  // kDondenLimit. A refusal added after kDondenLimit is not covered until the bound is moved.
  for (int k = static_cast<int>(server::TableRefusal::kMalformed);
       k <= static_cast<int>(server::TableRefusal::kDondenLimit); ++k) {
    const M::Refusal r = M::TableRefusalOf(static_cast<server::TableRefusal>(k));
    EXPECT_NE(r, M::Refusal::kTableOther) << k;
    seen.insert(r);
  }
  // The set drops duplicates: if two of the ten refusals shared a label, its size would be 9. A
  // refusal added inside the range needs this number raised.
  EXPECT_EQ(seen.size(), 10u);
  // This refusal lies outside the range above and is the one expected to land in the catch-all
  // label.
  EXPECT_EQ(M::TableRefusalOf(server::TableRefusal::kNoSuchSeat), M::Refusal::kTableOther);
}

}  // namespace
}  // namespace mj::test

/*
 * Checks the metrics registry through the text it renders. Counters, gauges and histograms are
 * registered, written through the references they return, and read back either as one exact string
 * or through ParseMetrics. The last test does the same while four threads write and a fifth
 * renders, so it depends on the order in which the threads are joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>
#include <vector>

#include "server/metrics/MetricsRegistry.h"
#include "server/metrics/MetricsText.h"

namespace mj::server {
namespace {

using namespace std::chrono_literals;

TEST(MetricsRegistry, RendersTheTextFormatWithCumulativeBucketsAndEscapedLabels) {
  MetricsRegistry r;
  r.AddCounter("x_total", "Things.\nTwo lines, a \\.", {{"kind", "a\"b\\c\nd"}}).Add(3);
  // A second label set joins the existing x_total family: the first help text stays, and the new
  // series shows as 0 before anything is added.
  r.AddCounter("x_total", "ignored", {{"kind", "plain"}});
  r.AddGauge("level", "A level.").Set(-2);
  Histogram& h = r.AddHistogram("wait_seconds", "Waits.", {{"op", "1"}}, {0.001, 0.01, 0.1});
  h.Observe(1ms);     // on a bound: inside it
  h.Observe(1001us);  // just past it
  h.Observe(50ms);
  h.Observe(3s);  // past the last bound
  // Families come out in the order they were first added. Each bucket counts everything up to its
  // bound, so the four waits read 1, 2, 3, 4, and the sum is 0.001 + 0.001001 + 0.05 + 3 =
  // 3.052001.
  EXPECT_EQ(r.Render(),
            "# HELP x_total Things.\\nTwo lines, a \\\\.\n"
            "# TYPE x_total counter\n"
            "x_total{kind=\"a\\\"b\\\\c\\nd\"} 3\n"
            "x_total{kind=\"plain\"} 0\n"
            "# HELP level A level.\n"
            "# TYPE level gauge\n"
            "level -2\n"
            "# HELP wait_seconds Waits.\n"
            "# TYPE wait_seconds histogram\n"
            "wait_seconds_bucket{op=\"1\",le=\"0.001\"} 1\n"
            "wait_seconds_bucket{op=\"1\",le=\"0.01\"} 2\n"
            "wait_seconds_bucket{op=\"1\",le=\"0.1\"} 3\n"
            "wait_seconds_bucket{op=\"1\",le=\"+Inf\"} 4\n"
            "wait_seconds_sum{op=\"1\"} 3.052001\n"
            "wait_seconds_count{op=\"1\"} 4\n");
  // The same name and labels are the same series.
  EXPECT_EQ(&r.AddGauge("level", "A level."), &r.AddGauge("level", "again"));
}

TEST(MetricsRegistry, TheDefaultLatencyBucketsReadAsPrometheusWritesThem) {
  MetricsRegistry r;
  r.AddHistogram("t_seconds", "T.");
  const auto samples = mj::test::ParseMetrics(r.Render());
  ASSERT_TRUE(samples);
  for (const char* le : {"5e-05", "0.0001", "0.00025", "0.001", "0.5", "1", "2.5", "+Inf"}) {
    EXPECT_EQ(samples->count(std::string("t_seconds_bucket{le=\"") + le + "\"}"), 1u) << le;
  }
}

// Writers on four threads while a reader renders: no count is lost, and every scrape on the way
// is whole (buckets never fall, +Inf equals the count).
TEST(MetricsRegistry, ConcurrentWritesAndScrapesLoseNothing) {
  MetricsRegistry r;
  Counter& c = r.AddCounter("n_total", "N.");
  Histogram& h = r.AddHistogram("d_seconds", "D.");
  constexpr int kThreads = 4, kEach = 20000;
  std::atomic<bool> done{false};
  std::atomic<int> badScrapes{0};
  // Whether a scrape is whole: buckets in their order never fall, and +Inf equals the count.
  auto whole = [](const std::string& text) {
    std::istringstream in(text);
    // The two start values differ, so a scrape that has neither the +Inf bucket nor the count is
    // not taken as whole.
    double last = 0, inf = -1, count = -2;
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      const double value = std::stod(line.substr(line.rfind(' ') + 1));
      // rfind with position 0 matches only at the start of the line, which makes it a prefix test.
      if (line.rfind("d_seconds_bucket", 0) == 0) {
        if (value < last) return false;
        last = value;
        if (line.find("+Inf") != std::string::npos) inf = value;
      } else if (line.rfind("d_seconds_count", 0) == 0) {
        count = value;
      }
    }
    return inf == count;
  };
  std::thread reader([&] {
    while (!done.load()) {
      const std::string text = r.Render();
      if (!mj::test::ParseMetrics(text) || !whole(text)) ++badScrapes;
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        c.Add();
        // Waits run from 0 to 3002 microseconds, so the writers keep hitting several buckets at
        // once.
        h.Observe(std::chrono::microseconds(i % 3000 + t));
      }
    });
  }
  // The writers finish before done is set, so the reader keeps scraping during the writes; it is
  // joined before badScrapes is read for the verdict.
  for (auto& w : writers) w.join();
  done = true;
  reader.join();
  EXPECT_EQ(badScrapes.load(), 0);
  const auto samples = mj::test::ParseMetrics(r.Render());
  ASSERT_TRUE(samples);
  // With the writers joined, the totals must be exactly 4 * 20000 = 80000.
  EXPECT_EQ(mj::test::Sample(*samples, "n_total"), kThreads * kEach);
  EXPECT_EQ(mj::test::Sample(*samples, "d_seconds_count"), kThreads * kEach);
}

}  // namespace
}  // namespace mj::server

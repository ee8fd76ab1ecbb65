/*
 * Keeps counters, gauges and latency histograms and prints them as Prometheus text. The Add
 * methods find or create a family by name and a series by labels under the mutex, then return a
 * reference that callers write through without the lock. Render takes the same mutex, walks the
 * families in creation order and loads the atomics one by one, so a scrape can mix values from
 * slightly different moments.
 */
#include "server/metrics/MetricsRegistry.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace mj::server {
namespace {

// The shortest text that reads back as the same double, in %g style ("0.0001", "2.5").
std::string Number(double v) {
  // The shortest form of a double needs at most 24 characters, as in "-2.2250738585072014e-308",
  // so the conversion can't run out of room. It writes no terminator, which is why the string is
  // built from the end pointer.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::general).ptr;
  return std::string(text, end);
}

// A backslash and a line break are escaped; a double quote too inside a label value.
std::string Escape(const std::string& text, bool quote) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '"' && quote) {
      out += "\\\"";
    } else {
      out += c;
    }
  }
  return out;
}

// {name="value",...}, with extraName="extraValue" last (the bucket's le); empty without labels.
std::string LabelText(const MetricsRegistry::Labels& labels, const char* extraName,
                      const std::string& extraValue) {
  if (labels.empty() && extraName == nullptr) return {};
  std::string out = "{";
  for (const auto& [name, value] : labels) {
    // A length above 1 means a label already follows the brace, so this one needs a comma.
    if (out.size() > 1) out += ',';
    out.append(name).append("=\"").append(MetricsRegistry::EscapeLabelValue(value)).append("\"");
  }
  if (extraName != nullptr) {
    if (out.size() > 1) out += ',';
    out.append(extraName).append("=\"").append(extraValue).append("\"");
  }
  out += '}';
  return out;
}

}  // namespace

Histogram::Histogram(const std::vector<double>& boundsSeconds)
    : bounds_(boundsSeconds),
      buckets_(std::make_unique<std::atomic<std::uint64_t>[]>(boundsSeconds.size() + 1)) {
  // The bounds are held twice: as doubles for the le text and as whole nanoseconds for comparing.
  // Rounding matters because a product such as 0.00005 * 1e9 may land just below 50000, and
  // truncation would then move the bound.
  for (const double b : bounds_) boundsNs_.push_back(std::llround(b * 1e9));
}

void Histogram::Observe(std::chrono::nanoseconds duration) noexcept {
  // A negative duration counts as zero; cast to unsigned it would add a huge amount to the sum.
  const std::int64_t ns = duration.count() < 0 ? 0 : duration.count();
  // With the default bounds, 70 µs passes 50000 ns and stops at 100000 ns, so it lands in slot 1.
  // A duration above the last bound leaves i at the extra, unbounded slot.
  std::size_t i = 0;
  while (i < boundsNs_.size() && ns > boundsNs_[i]) ++i;
  buckets_[i].fetch_add(1, std::memory_order_relaxed);
  sumNs_.fetch_add(static_cast<std::uint64_t>(ns), std::memory_order_relaxed);
}

Histogram::Snapshot Histogram::Read() const {
  Snapshot s;
  s.buckets.reserve(bounds_.size() + 1);
  for (std::size_t i = 0; i <= bounds_.size(); ++i) {
    s.buckets.push_back(buckets_[i].load(std::memory_order_relaxed));
  }
  // Observe adds to the bucket and to the sum in two steps, so a read between them can see an
  // observation without its time.
  s.sumNanoseconds = sumNs_.load(std::memory_order_relaxed);
  return s;
}

const std::vector<double>& LatencyBuckets() {
  static const std::vector<double> kBounds{0.00005, 0.0001, 0.00025, 0.0005, 0.001,
                                           0.0025,  0.005,  0.01,    0.025,  0.05,
                                           0.1,     0.25,   0.5,     1,      2.5};
  return kBounds;
}

// The caller must hold mutex_. The help text of the first registration stays; later ones are
// ignored.
MetricsRegistry::Series& MetricsRegistry::SeriesOf(const std::string& name, const std::string& help,
                                                   Type type, const Labels& labels) {
  Family* family = nullptr;
  for (auto& f : families_) {
    if (f.name == name) family = &f;
  }
  if (family == nullptr) {
    families_.push_back(Family{name, help, type, {}});
    family = &families_.back();
  } else if (family->type != type) {
    // Two kinds under one name would make the scrape unreadable: a mistake in the caller.
    std::fprintf(stderr, "metrics: %s registered as two types\n", name.c_str());
    std::abort();
  }
  for (auto& s : family->series) {
    // Labels compare as ordered lists, so the same pairs in another order make a second series.
    if (s.labels == labels) return s;
  }
  family->series.push_back(Series{labels, nullptr, nullptr, nullptr});
  return family->series.back();
}

Counter& MetricsRegistry::AddCounter(const std::string& name, const std::string& help,
                                     const Labels& labels) {
  std::lock_guard lock(mutex_);
  Series& s = SeriesOf(name, help, Type::kCounter, labels);
  // A repeated registration gets the existing counter with its count intact. The heap object keeps
  // its address as the registry grows, so references handed out stay valid.
  if (!s.counter) s.counter = std::make_unique<Counter>();
  return *s.counter;
}

Gauge& MetricsRegistry::AddGauge(const std::string& name, const std::string& help,
                                 const Labels& labels) {
  std::lock_guard lock(mutex_);
  Series& s = SeriesOf(name, help, Type::kGauge, labels);
  if (!s.gauge) s.gauge = std::make_unique<Gauge>();
  return *s.gauge;
}

Histogram& MetricsRegistry::AddHistogram(const std::string& name, const std::string& help,
                                         const Labels& labels,
                                         const std::vector<double>& boundsSeconds) {
  std::lock_guard lock(mutex_);
  Series& s = SeriesOf(name, help, Type::kHistogram, labels);
  // The bounds count only when the series is first made; a later call with others gets the
  // existing buckets.
  if (!s.histogram) s.histogram = std::make_unique<Histogram>(boundsSeconds);
  return *s.histogram;
}

std::string MetricsRegistry::EscapeLabelValue(const std::string& value) {
  return Escape(value, true);
}

std::string MetricsRegistry::EscapeHelp(const std::string& help) { return Escape(help, false); }

std::string MetricsRegistry::Render() const {
  std::lock_guard lock(mutex_);
  std::string out;
  // Appended piece by piece: no temporaries, and nothing for GCC's -Wrestrict to misread.
  auto line = [&out](std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) out.append(part);
    out += '\n';
  };
  // Indexed by Type, so the order must match the enum.
  static constexpr const char* kTypes[] = {"counter", "gauge", "histogram"};
  for (const Family& f : families_) {
    line({"# HELP ", f.name, " ", EscapeHelp(f.help)});
    line({"# TYPE ", f.name, " ", kTypes[static_cast<int>(f.type)]});
    for (const Series& s : f.series) {
      if (s.histogram) {
        const Histogram::Snapshot snap = s.histogram->Read();
        const auto& bounds = s.histogram->bounds();
        std::uint64_t cumulative = 0;
        for (std::size_t i = 0; i < snap.buckets.size(); ++i) {
          // Prometheus buckets are cumulative: own counts of 2, 3 and 1 print as 2, 5 and 6.
          cumulative += snap.buckets[i];
          const std::string le = i < bounds.size() ? Number(bounds[i]) : "+Inf";
          line({f.name, "_bucket", LabelText(s.labels, "le", le), " ", std::to_string(cumulative)});
        }
        const std::string labels = LabelText(s.labels, nullptr, {});
        line({f.name, "_sum", labels, " ", Number(static_cast<double>(snap.sumNanoseconds) / 1e9)});
        // The count is the final running total, not a separate counter, so it matches the +Inf
        // bucket even while other threads observe.
        line({f.name, "_count", labels, " ", std::to_string(cumulative)});
        continue;
      }
      const std::string value =
          s.counter ? std::to_string(s.counter->Value()) : std::to_string(s.gauge->Value());
      line({f.name, LabelText(s.labels, nullptr, {}), " ", value});
    }
  }
  return out;
}

}  // namespace mj::server

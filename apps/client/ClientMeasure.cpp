/*
 * Times the frames of a run and prints the figures as it goes. AfterFrame compares the world with
 * what the previous call saw: the first Login object gives the sign-in line, successive calls with
 * a Game object give frame times, and the Game object's disappearance gives the report. The
 * destructor calls Report too, so a run that ends at the table is still summed up.
 */
#include "client/ClientMeasure.h"

#include <algorithm>
#include <fstream>
#include <string>

#include "engine/World.h"
#include "scenes/Login.h"
#include "table/Game.h"

namespace mj {

void ClientMeasure::AfterFrame() {
  const auto now = std::chrono::steady_clock::now();
  if (!signInSeen_ && world_.FindObjectOfType<Login>() != nullptr) {
    signInSeen_ = true;
    const auto unixNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    std::fprintf(out_, "measure: signin_drawn_unix_ns=%lld\n", static_cast<long long>(unixNs));
    Memory("signin");
  }
  const bool atTable = world_.FindObjectOfType<Game>() != nullptr;
  // Only frames that drew: one that changed nothing on screen costs next to nothing.
  if (atTable && atTable_ && world_.drewLastFrame()) {
    // The interval runs from the previous call, so the first frame at the table is left out:
    // atTable_ is still false then and last_ belongs to another scene.
    tableFrames_.push_back(std::chrono::duration<double, std::milli>(now - last_).count());
    // Some drawn frames in: the table's cards, sounds and overlays are loaded.
    if (tableFrames_.size() == 60) Memory("table");
  }
  if (atTable_ && !atTable) Report();
  atTable_ = atTable;
  last_ = now;
  std::fflush(out_);
}

// The figures come from Linux's /proc; where it cannot be read, both are printed empty.
void ClientMeasure::Memory(const char* when) {
  std::ifstream status("/proc/self/status");
  std::string line;
  std::string rss;
  std::string hwm;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) rss = line.substr(6);
    if (line.starts_with("VmHWM:")) hwm = line.substr(6);
  }
  rss.erase(0, rss.find_first_not_of(" \t"));
  hwm.erase(0, hwm.find_first_not_of(" \t"));
  std::fprintf(out_, "measure: memory_%s rss=%s hwm=%s\n", when, rss.c_str(), hwm.c_str());
}

void ClientMeasure::Report() {
  if (reported_ || tableFrames_.empty()) return;
  reported_ = true;
  std::vector<double> sorted = tableFrames_;
  std::sort(sorted.begin(), sorted.end());
  // With 200 frames the median is index 100 and p99 is index 198; the integer division keeps both
  // below the size.
  const double median = sorted[sorted.size() / 2];
  const double p99 = sorted[sorted.size() * 99 / 100];
  std::fprintf(out_, "measure: table_frames=%zu median_ms=%.3f p99_ms=%.3f worst_ms=%.3f\n",
               sorted.size(), median, p99, sorted.back());
  Memory("end");
  std::fflush(out_);
}

}  // namespace mj

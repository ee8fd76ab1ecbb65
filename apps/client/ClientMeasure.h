#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace mj {

class World;

// What --measure reports, one "measure:" line each: when the sign-in scene is first drawn (Unix
// time, for the launcher to subtract its start), the memory once the table is up (VmRSS and
// VmHWM), and the times of the frames drawn at the table (median and worst, in ms).
class ClientMeasure {
 public:
  ClientMeasure(World& world, std::FILE* out) : world_(world), out_(out) {}
  ~ClientMeasure() { Report(); }
  ClientMeasure(const ClientMeasure&) = delete;
  ClientMeasure& operator=(const ClientMeasure&) = delete;

  // After each drawn frame.
  void AfterFrame();

 private:
  void Report();
  void Memory(const char* when);

  World& world_;
  std::FILE* out_;
  bool signInSeen_ = false;
  bool atTable_ = false;
  bool reported_ = false;
  std::chrono::steady_clock::time_point last_{};
  std::vector<double> tableFrames_;  // ms
};

}  // namespace mj

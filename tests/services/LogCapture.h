/*
 * Replaces the debug log's sink with one that stores the lines, and puts the previous sink back on
 * destruction, so nested captures must end in the reverse order of their creation.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Debug.h"

namespace mj::test {

// Collects the debug log's lines while it lives.
class LogCapture {
 public:
  LogCapture() {
    previous_ = Debug::SetSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~LogCapture() { Debug::SetSink(previous_); }
  // The installed sink holds this object's address, so the object must stay where it was built.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  bool Has(std::string_view line) const {
    for (const std::string& l : lines) {
      if (l == line) return true;
    }
    return false;
  }
  bool Mentions(std::string_view text) const {
    for (const std::string& l : lines) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::string> lines;

 private:
  Debug::Sink previous_;
};

}  // namespace mj::test

#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Debug.h"

namespace mj::test {

// Collects the debug log's lines while it lives, from any thread (a pump thread logs too), and
// puts the previous sink back when it goes, even when the test ends early.
class LogCapture {
 public:
  LogCapture() {
    previous_ = Debug::SetSink([this](std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~LogCapture() { Debug::SetSink(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }
  bool Has(std::string_view line) const {
    for (const std::string& l : Lines()) {
      if (l == line) return true;
    }
    return false;
  }
  bool Mentions(std::string_view text) const { return Count(text) > 0; }
  // The lines that contain text.
  std::size_t Count(std::string_view text) const {
    std::size_t n = 0;
    for (const std::string& l : Lines()) n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  Debug::Sink previous_;
};

}  // namespace mj::test

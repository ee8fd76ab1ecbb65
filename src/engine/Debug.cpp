#include "engine/Debug.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace mj {

namespace {

// The one process-wide piece of the engine: the log has no context to live in.
struct LogState {
  std::mutex mutex;
  Debug::Sink sink;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

void Debug::Log(std::string_view line) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.sink) {
    s.sink(line);
    return;
  }
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

Debug::Sink Debug::SetSink(Sink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  return std::exchange(s.sink, std::move(sink));
}

}  // namespace mj

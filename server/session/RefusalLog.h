#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "core/SessionId.h"

namespace mj::server {

// Logs a refused operation once per session, operation and reason, and at most
// linesPerMinute lines per session, so a peer sending garbage cannot flood the log.
class RefusalLog {
 public:
  using Sink = std::function<void(const std::string&)>;
  RefusalLog(Sink sink, std::size_t linesPerMinute)
      : sink_(std::move(sink)), limit_(linesPerMinute) {}

  // The refusal count of the session so far, this one included.
  std::size_t Refused(SessionId session, std::uint8_t code, std::uint8_t subCode,
                      const std::string& reason, std::int64_t nowMs);
  std::size_t Count(SessionId session) const;
  void Forget(SessionId session);

 private:
  struct PerSession {
    std::set<std::tuple<std::uint8_t, std::uint8_t, std::string>> seen;
    std::int64_t windowStart = 0;
    std::size_t linesInWindow = 0;
    std::size_t refused = 0;
  };
  Sink sink_;
  std::size_t limit_;
  std::map<SessionId, PerSession> sessions_;
};

}  // namespace mj::server

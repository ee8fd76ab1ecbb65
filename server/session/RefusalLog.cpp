/*
 * Counts refused operations per session and passes a line to the sink for a new combination of
 * code, subcode and reason, while the session's one-minute window has room.
 */
#include "server/session/RefusalLog.h"

namespace mj::server {

std::size_t RefusalLog::Refused(SessionId session, std::uint8_t code, std::uint8_t subCode,
                                const std::string& reason, std::int64_t nowMs) {
  PerSession& s = sessions_[session];
  ++s.refused;
  // The window starts afresh at the first refusal 60000 ms or more after its start; it does not
  // slide.
  if (nowMs - s.windowStart >= 60000) {
    s.windowStart = nowMs;
    s.linesInWindow = 0;
  }
  const bool first = s.seen.emplace(code, subCode, reason).second;
  if (first && s.linesInWindow < limit_) {
    ++s.linesInWindow;
    std::string line = "session ";
    line += std::to_string(session);
    line += ": operation ";
    line += std::to_string(code);
    line += '/';
    line += std::to_string(subCode);
    line += " refused: ";
    line += reason;
    sink_(line);
  }
  return s.refused;
}

// Uses find, so asking creates no record.
std::size_t RefusalLog::Count(SessionId session) const {
  auto it = sessions_.find(session);
  return it == sessions_.end() ? 0 : it->second.refused;
}

void RefusalLog::Forget(SessionId session) { sessions_.erase(session); }

}  // namespace mj::server

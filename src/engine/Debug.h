#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace mj {

// The debug log: a few informational lines, no levels. Lines go to stderr unless a sink is set;
// any thread may log.
class Debug {
 public:
  using Sink = std::function<void(std::string_view)>;

  static void Log(std::string_view line);
  // Replaces the sink (nullptr restores stderr) and returns the previous one.
  static Sink SetSink(Sink sink);
};

}  // namespace mj

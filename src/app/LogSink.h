#pragma once

#include <functional>
#include <string_view>

namespace mj {

// Where the app layer writes its debug lines. The engine's Debug::Log plugs in here; an empty
// sink writes to standard error.
using LogSink = std::function<void(std::string_view line)>;

// Writes the line to the sink, or to standard error when the sink is empty.
void WriteLog(const LogSink& sink, std::string_view line);

}  // namespace mj

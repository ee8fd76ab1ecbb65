/*
 * A sink receives the bare line, while the std::clog fallback adds the newline itself.
 */
#include "app/LogSink.h"

#include <iostream>

namespace mj {

void WriteLog(const LogSink& sink, std::string_view line) {
  if (sink) {
    sink(line);
  } else {
    std::clog << line << '\n';
  }
}

}  // namespace mj

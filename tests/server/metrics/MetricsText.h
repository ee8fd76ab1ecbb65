#pragma once

#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

namespace mj::test {

// A scrape read back: each sample line's name and labels (as rendered) to its value. Empty when
// a line is not a comment, a blank or a well-formed sample.
inline std::optional<std::map<std::string, double>> ParseMetrics(const std::string& text) {
  static const std::regex kSample(
      R"(([a-zA-Z_:][a-zA-Z0-9_:]*(\{[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\\n]|\\.)*")"
      R"((,[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\\n]|\\.)*")*\})?) (\S+))");
  std::map<std::string, double> samples;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::smatch m;
    if (!std::regex_match(line, m, kSample)) return std::nullopt;
    const std::string value = m[4];
    samples[m[1]] = value == "+Inf" ? 1e300 : std::stod(value);
  }
  return samples;
}

// The value of a sample, 0 when it is missing.
inline double Sample(const std::map<std::string, double>& samples, const std::string& key) {
  const auto it = samples.find(key);
  return it == samples.end() ? 0 : it->second;
}

}  // namespace mj::test

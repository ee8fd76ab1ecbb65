/*
 * Turns a recorded hand into plain text and back: a format line, the seed, the table
 * configuration, the start time, then one line per input in recorded order. Text and Parse each
 * spell out the layout, so a field added to one must be added to the other at the same position.
 * Parse builds the log from the four header lines, then passes each input to Record, and stops
 * with an Error at the first line that does not fit.
 */
#include "server/table/HandLog.h"

#include <charconv>
#include <sstream>

#include "wire/WireCodec.h"

namespace mj::server {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendHex(std::string& out, const std::uint8_t* data, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    // High digit first, so 0x3f becomes "3f"; FromHex reads the pairs in the same order.
    out += kHex[data[i] >> 4];
    out += kHex[data[i] & 15];
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool FromHex(std::string_view text, std::vector<std::uint8_t>& out) {
  // An odd length would make the loop read past the end for the low digit.
  if (text.size() % 2 != 0) return false;
  out.clear();
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = HexDigit(text[i]);
    const int lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return true;
}

template <class T>
bool Number(std::string_view word, T& out) {
  // from_chars skips no spaces and reports overflow, and the end check demands the whole word:
  // "12" passes, "12x" and an empty word fail.
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc{} && end == word.data() + word.size();
}

// Runs of spaces count as one separator; tabs do not separate. The words are views, so the text
// behind the line must outlive them.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

}  // namespace

std::string HandLog::Text() const {
  std::string out = "mjhand 1\nseed ";
  AppendHex(out, seed_.data(), seed_.size());
  out += "\nconfig ";
  out += std::to_string(config_.stake);
  out += config_.bigSlam ? " 1 " : " 0 ";
  out += std::to_string(config_.bigStake);
  for (std::int32_t m : config_.multipliers) {
    out += ' ';
    out += std::to_string(m);
  }
  out += ' ';
  out += std::to_string(config_.magicPercent);
  out += "\nstart ";
  out += std::to_string(startMs_);
  out += '\n';
  for (const TableInput& in : inputs_) {
    if (in.kind == TableInput::Kind::kTick) {
      out += "tick ";
      out += std::to_string(in.nowMs);
    } else {
      out += "op ";
      out += std::to_string(in.seat);
      out += ' ';
      out += std::to_string(in.nowMs);
      out += ' ';
      // The operation goes out as the hex of its wire encoding, which has no spaces and so stays a
      // single word for Parse.
      const std::vector<std::uint8_t> bytes = WireCodec::EncodeTable(in.params);
      AppendHex(out, bytes.data(), bytes.size());
    }
    out += '\n';
  }
  return out;
}

Result<HandLog> HandLog::Parse(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank lines are dropped, so the line numbers in the errors below count only non-blank lines.
    if (!line.empty()) lines.push_back(line);
    at = end + 1;
  }
  if (lines.size() < 4 || lines[0] != "mjhand 1") return Error("not a hand log (no mjhand 1 line)");
  const auto seedWords = Words(lines[1]);
  std::vector<std::uint8_t> bytes;
  // 32 bytes are 64 hex digits. The size is checked before the copy into the fixed-size seed.
  if (seedWords.size() != 2 || seedWords[0] != "seed" || !FromHex(seedWords[1], bytes) ||
      bytes.size() != 32) {
    return Error("line 2 is not a 32-byte seed");
  }
  SeedRandom::Seed seed{};
  std::copy(bytes.begin(), bytes.end(), seed.begin());
  const auto cw = Words(lines[2]);
  TableEngine::Config config;
  int big = 0;
  // The 13 words are the tag, stake, flag and big stake at 0 to 3, eight multipliers at 4 to 11,
  // and the percentage at 12. The size test comes first so that no index runs past the end.
  bool ok = cw.size() == 13 && cw[0] == "config" && Number(cw[1], config.stake) &&
            Number(cw[2], big) && (big == 0 || big == 1) && Number(cw[3], config.bigStake) &&
            Number(cw[12], config.magicPercent);
  for (std::size_t i = 0; ok && i < 8; ++i) ok = Number(cw[4 + i], config.multipliers[i]);
  if (!ok) return Error("line 3 is not a table configuration");
  config.bigSlam = big == 1;
  const auto sw = Words(lines[3]);
  std::int64_t start = 0;
  if (sw.size() != 2 || sw[0] != "start" || !Number(sw[1], start)) {
    return Error("line 4 is not the start time");
  }
  HandLog log(seed, config, start);
  // Index 4 is the first line after the header; adding 1 gives the number shown in errors.
  for (std::size_t n = 4; n < lines.size(); ++n) {
    const auto w = Words(lines[n]);
    TableInput in;
    const std::string where = "line " + std::to_string(n + 1);
    if (w.size() == 2 && w[0] == "tick" && Number(w[1], in.nowMs)) {
      in.kind = TableInput::Kind::kTick;
    } else if (w.size() == 4 && w[0] == "op" && Number(w[1], in.seat) &&
               (in.seat == 0 || in.seat == 1) && Number(w[2], in.nowMs) && FromHex(w[3], bytes)) {
      // FromHex clears bytes first, so nothing from the seed or an earlier operation remains.
      auto table = WireCodec::DecodeTable(bytes);
      if (!table) return Error(where + ": the operation does not decode");
      in.kind = TableInput::Kind::kOperation;
      in.params = std::move(table.value());
    } else {
      return Error(where + " is neither an operation nor a tick");
    }
    log.Record(in);
  }
  return log;
}

}  // namespace mj::server

/*
 * Checks the quoted includes of one file's text against a set of allowed layer folders.
 * CheckSource works that set out from the manifest, CheckScanned takes it from the caller, and
 * both hand over to Check. Check blanks the comments, walks the text line by line, resolves each
 * header and looks up its layer. No member changes between calls, so files can be checked in any
 * order.
 */
#include "IncludeCheck.h"

#include <optional>
#include <utility>

namespace mj {
namespace {

// The text with every comment blanked out and line breaks kept, so line numbers stay right.
std::string WithoutComments(std::string_view text) {
  std::string out(text);
  // Strings and character literals have states of their own so that a // inside quotes is not
  // taken for a comment. Their text is kept, since the header names are quoted too.
  enum { kCode, kLine, kBlock, kString, kChar } state = kCode;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    const char next = i + 1 < out.size() ? out[i + 1] : '\0';
    switch (state) {
      case kCode:
        if (c == '/' && next == '/') {
          state = kLine;
        } else if (c == '/' && next == '*') {
          state = kBlock;
          out[i] = out[i + 1] = ' ';
          ++i;
        } else if (c == '"') {
          state = kString;
        } else if (c == '\'') {
          state = kChar;
        }
        break;
      case kLine:
        if (c == '\n') state = kCode;
        break;
      case kBlock:
        if (c == '*' && next == '/') {
          state = kCode;
          // The state is already kCode here, so the blanking after the switch would miss these two
          // characters.
          out[i] = out[i + 1] = ' ';
          ++i;
        }
        break;
      case kString:
      case kChar:
        if (c == '\\') {
          ++i;
        } else if (c == (state == kString ? '"' : '\'') || c == '\n') {
          // A line break also ends the literal, so a lone quote, as in 1'000, cannot hide the
          // comments of later lines.
          state = kCode;
        }
        break;
    }
    if ((state == kLine || state == kBlock) && i < out.size() && out[i] != '\n') out[i] = ' ';
  }
  return out;
}

// The header of an #include "..." line, if the line is one.
std::optional<std::string_view> QuotedInclude(std::string_view line) {
  auto skipBlanks = [&line] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skipBlanks();
  if (line.empty() || line.front() != '#') return std::nullopt;
  line.remove_prefix(1);
  skipBlanks();
  constexpr std::string_view kInclude = "include";
  if (line.substr(0, kInclude.size()) != kInclude) return std::nullopt;
  line.remove_prefix(kInclude.size());
  skipBlanks();
  if (line.empty() || line.front() != '"') return std::nullopt;
  line.remove_prefix(1);
  const auto end = line.find('"');
  if (end == std::string_view::npos) return std::nullopt;
  return line.substr(0, end);
}

std::size_t LayerPrefixSize(const std::string& path) {
  constexpr std::string_view kSrc = "src/";
  return path.rfind(kSrc, 0) == 0 ? kSrc.size() : 0;
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  // Keeps the slash, so that a header name can be appended directly: src/net/A.cpp gives src/net/.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// The manifest is held by reference and must outlive the check.
IncludeCheck::IncludeCheck(const LayerManifest& manifest,
                           std::function<bool(const std::string&)> exists)
    : manifest_(manifest), exists_(std::move(exists)) {}

std::vector<std::string> IncludeCheck::CheckSource(const std::string& path,
                                                   std::string_view text) const {
  // Layers under src/ are named from there; the server's keep their server/ prefix.
  const std::string inSrc = path.substr(LayerPrefixSize(path));
  const Layer* own = manifest_.LayerOf(inSrc);
  if (own == nullptr) {
    return {path + ":1: " + DirectoryOf(path) +
            " is not a layer (declare it in cmake/MjLayerTable.cmake)"};
  }
  // Only direct uses count: if a uses b and b uses c, a file in a may not include c unless a lists
  // it too.
  std::set<std::string> allowed(own->uses.begin(), own->uses.end());
  allowed.insert(own->folder);
  return Check(path, own->folder, allowed, true, text);
}

std::vector<std::string> IncludeCheck::CheckScanned(const std::string& path,
                                                    const std::string& folder,
                                                    const std::set<std::string>& allowed,
                                                    std::string_view text) const {
  return Check(path, folder, allowed, false, text);
}

std::vector<std::string> IncludeCheck::Check(const std::string& path, const std::string& owner,
                                             const std::set<std::string>& allowed, bool underSrc,
                                             std::string_view text) const {
  std::vector<std::string> problems;
  const std::string code = WithoutComments(text);
  const std::string directory = DirectoryOf(path);
  std::size_t start = 0;
  // The <= lets the last line through when no newline ends it; start then becomes size + 1 and the
  // loop stops.
  for (int number = 1; start <= code.size(); ++number) {
    auto end = code.find('\n', start);
    if (end == std::string::npos) end = code.size();
    const auto header = QuotedInclude(std::string_view(code).substr(start, end - start));
    start = end + 1;
    if (!header) continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    // Layers are found by comparing folder names as text, so ../net/A.h would match no layer and
    // pass the test at the end of the loop.
    if (header->find("..") != std::string_view::npos) {
      problems.push_back(where + owner + " includes " + std::string(*header) +
                         " through a parent folder: name the header by its folder");
      continue;
    }
    // A header beside the including file is found first. Outside src/ that is the file's own
    // folder (test helpers); under src/ it may be a subfolder that is a layer of its own.
    std::string resolved(*header);
    if (exists_(directory + resolved)) {
      if (!underSrc) continue;
      // In src/engine/, headless/HeadlessRunner.h becomes engine/headless/HeadlessRunner.h, the
      // form LayerOf expects.
      resolved = (directory + resolved).substr(LayerPrefixSize(path));
    }
    const Layer* layer = manifest_.LayerOf(resolved);
    // A header in no declared layer, such as one of an outside library, is not judged.
    if (layer == nullptr || allowed.count(layer->folder) != 0) continue;
    problems.push_back(where + owner + " may not include " + resolved);
  }
  return problems;
}

}  // namespace mj

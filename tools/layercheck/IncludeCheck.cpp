/*
 * Reads source text line by line and reports quoted includes that cross from one layer or folder
 * into another without the manifest allowing it. Each header name is first resolved to a path in
 * the tree, trying include directories in a fixed order, and that path is then judged against what
 * the including file may use. Checking a layer's sources also records which other layers they
 * really reach. The search for unused declarations compares that record with the manifest, so it
 * has to run after the layers' sources have been checked.
 */
#include "IncludeCheck.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <utility>

namespace mj {
namespace {

// The text with every comment blanked out and line breaks kept, so line numbers stay right.
std::string WithoutComments(std::string_view text) {
  // A small state machine over a copy of the text. Literals are tracked as well as comments, so
  // that the slashes in "a//b" start no comment and the quoted header names survive.
  std::string out(text);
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
          out[i] = out[i + 1] = ' ';
          ++i;
        }
        break;
      case kString:
      case kChar:
        // The character after a backslash is skipped, so \" does not end the string. A plain line
        // break does end a literal, which keeps a lone apostrophe, as in 1'000, from swallowing
        // the following lines.
        if (c == '\\') {
          ++i;
        } else if (c == (state == kString ? '"' : '\'') || c == '\n') {
          state = kCode;
        }
        break;
    }
    // Runs after the state change, so the first slash of a line comment is blanked too.
    if ((state == kLine || state == kBlock) && i < out.size() && out[i] != '\n') out[i] = ' ';
  }
  return out;
}

// The header of an #include "..." line, if the line is one.
std::optional<std::string_view> QuotedInclude(std::string_view line) {
  // Shortens line itself through the reference; each step below eats what it has matched. For #
  // include "app/A.h" the result is app/A.h, while a <...> header gives nothing and so goes
  // unchecked. The result points into the caller's text.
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

// Keeps the trailing slash, so a header name can be appended directly: src/app/A.cpp gives
// src/app/, and a bare file name gives an empty string.
std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A file as the messages name it: a layer's header by its name under src/.
std::string Shown(const std::string& path) {
  return StartsWith(path, "src/") ? path.substr(4) : path;
}

// Tests and benchmarks have the test tree on their include path: its header-only helpers
// (tests/app/TempDir.h, tests/support/LogCapture.h) are theirs to share.
constexpr std::string_view kTestTree = "tests/";
// Also takes a directory from DirectoryOf, whose trailing slash lets the prefixes match.
bool SeesTestTree(const std::string& path) {
  return StartsWith(path, kTestTree) || StartsWith(path, "bench/");
}

}  // namespace

// The order of roots_ is the search order in Resolve: src/, the top of the tree, then the
// libraries' directories as the manifest lists them. A directory "." becomes the empty root, which
// is already there.
IncludeCheck::IncludeCheck(const LayerManifest& manifest,
                           std::function<bool(const std::string&)> exists)
    : manifest_(manifest), exists_(std::move(exists)), roots_{"src/", ""} {
  for (const Library& library : manifest_.libraries()) {
    for (const std::string& dir : library.includes) {
      const std::string root = dir == "." ? std::string() : dir + "/";
      if (std::find(roots_.begin(), roots_.end(), root) == roots_.end()) roots_.push_back(root);
    }
  }
}

std::vector<std::string> IncludeCheck::CheckSource(const std::string& path, std::string_view text) {
  const Layer* own = manifest_.LayerOf(path);
  if (own == nullptr) {
    return {path + ":1: " + DirectoryOf(path) +
            " is not a layer (declare it in cmake/MjLayerTable.cmake)"};
  }
  // The index creates the layer's entry even when the file includes nothing. UnusedUses takes that
  // entry as the sign that the layer has files.
  return Check({path, own->folder, own, nullptr}, text, &reached_[own->folder]);
}

std::vector<std::string> IncludeCheck::CheckScanned(const std::string& path,
                                                    const std::string& folder,
                                                    std::string_view text) const {
  // A folder without a scan entry gets an empty one, which permits no layers and no links. Refusal
  // relies on this: when the layer is null, it reads the scan without a test.
  static const Scan kNothing;
  const auto scan = manifest_.scans().find(folder);
  return Check({path, folder, nullptr, scan == manifest_.scans().end() ? &kNothing : &scan->second},
               text, nullptr);
}

std::vector<std::string> IncludeCheck::Check(const Includer& includer, std::string_view text,
                                             std::set<std::string>* reached) const {
  std::vector<std::string> problems;
  const std::string code = WithoutComments(text);
  const std::string directory = DirectoryOf(includer.path);
  std::size_t start = 0;
  // The <= lets a last line without a line break be read; start then moves past the size and ends
  // the loop.
  for (int number = 1; start <= code.size(); ++number) {
    auto end = code.find('\n', start);
    if (end == std::string::npos) end = code.size();
    const auto header = QuotedInclude(std::string_view(code).substr(start, end - start));
    start = end + 1;
    if (!header) continue;
    const std::string where = includer.path + ":" + std::to_string(number) + ": ";
    const std::string named(*header);
    if (named.find("..") != std::string::npos) {
      problems.push_back(where + includer.owner + " includes " + named +
                         " through a parent folder: name the header by its folder");
      continue;
    }
    const std::string resolved = Resolve(directory, named);
    if (resolved.empty()) {
      problems.push_back(where + includer.owner + " includes " + named +
                         ", which is no file of the tree (a package's header goes in <...>)");
      continue;
    }
    const std::string refusal = Refusal(includer, resolved, reached);
    if (!refusal.empty()) problems.push_back(where + includer.owner + refusal);
  }
  return problems;
}

// Returns the first match as a normalised path with forward slashes, since the later checks
// compare prefixes; empty means not found. From bench/A.cpp, support/LogCapture.h is tried as
// bench/support/LogCapture.h, then tests/support/LogCapture.h, then under each root.
std::string IncludeCheck::Resolve(const std::string& directory, std::string_view header) const {
  auto found = [this](const std::string& path) {
    return exists_(path) ? std::filesystem::path(path).lexically_normal().generic_string()
                         : std::string();
  };
  // Beside the including file first, as the compiler looks; then, for a test or benchmark, the
  // test tree, its own include directory, before those of what it links.
  if (auto path = found(directory + std::string(header)); !path.empty()) return path;
  if (SeesTestTree(directory)) {
    if (auto path = found(std::string(kTestTree) + std::string(header)); !path.empty()) {
      return path;
    }
  }
  for (const std::string& root : roots_) {
    if (auto path = found(root + std::string(header)); !path.empty()) return path;
  }
  return {};
}

// Returns an empty string when the include is allowed, otherwise the end of the message that Check
// starts with the place and the owner.
std::string IncludeCheck::Refusal(const Includer& includer, const std::string& resolved,
                                  std::set<std::string>* reached) const {
  const std::string shown = Shown(resolved);
  if (const Layer* layer = manifest_.LayerOf(resolved)) {
    const bool own = includer.layer == layer;
    if (own ||
        (includer.layer != nullptr && std::count(includer.layer->uses.begin(),
                                                 includer.layer->uses.end(), layer->folder) != 0) ||
        (includer.scan != nullptr && includer.scan->layers.count(layer->folder) != 0)) {
      // Only permitted uses of another layer are recorded; a layer's includes of its own headers
      // say nothing about its declared uses.
      if (reached != nullptr && !own) reached->insert(layer->folder);
      return {};
    }
    return " may not include " + shown;
  }
  // Layers stop here, so everything below deals with scanned folders and may rely on
  // includer.scan.
  if (includer.layer != nullptr) return " includes " + shown + ", which is in no layer";
  // A scanned folder's own files, also those it names from an include directory
  // ("card-gallery/CardGallery.h" in apps/card-gallery).
  if (StartsWith(resolved, DirectoryOf(includer.path))) return {};
  const bool testHelper = StartsWith(resolved, kTestTree) && SeesTestTree(includer.path);
  if (const Library* library = manifest_.LibraryOf(resolved)) {
    if (includer.scan->links.count(library->target) != 0) return {};
    // A helper of the test tree with no source of its own in the library needs no link.
    const std::string source = resolved.substr(0, resolved.rfind('.')) + ".cpp";
    if (testHelper && !exists_(source)) return {};
    return " includes " + shown + ", a header of " + library->target + ", which it does not link";
  }
  if (testHelper) return {};
  return " includes " + shown + ", which is in no layer it may use";
}

// The table's text serves only to find line numbers for the messages; the uses themselves come
// from the manifest.
std::vector<std::string> IncludeCheck::UnusedUses(std::string_view table) const {
  // Where each layer is declared, and where its kept uses are: mj_layer(<folder> ...
  std::map<std::string, std::string> declared, keeps;
  std::istringstream in{std::string(table)};
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    std::string call, folder;
    if (!(words >> call)) continue;
    const auto paren = call.find('(');
    if (paren == std::string::npos) continue;
    folder = call.substr(paren + 1);
    // Handles a blank after the parenthesis: "mj_layer( app" yields app just as "mj_layer(app"
    // does.
    if (folder.empty()) words >> folder;
    const std::string name = call.substr(0, paren);
    const std::string where = "cmake/MjLayerTable.cmake:" + std::to_string(number) + ": ";
    if (name == "mj_layer") declared.emplace(folder, where);
    if (name == "mj_layer_keep") keeps.emplace(folder, where);
  }
  // A folder whose declaration was not found still gets the file name, without a line number.
  auto at = [](const std::map<std::string, std::string>& lines, const std::string& folder) {
    const auto found = lines.find(folder);
    return found == lines.end() ? std::string("cmake/MjLayerTable.cmake: ") : found->second;
  };
  std::vector<std::string> problems;
  for (const Layer& layer : manifest_.layers()) {
    const auto reached = reached_.find(layer.folder);
    if (reached == reached_.end()) continue;  // no files (yet): nothing says what it needs
    for (const std::string& used : layer.uses) {
      const bool included = reached->second.count(used) != 0;
      const bool kept = std::count(layer.kept.begin(), layer.kept.end(), used) != 0;
      // Two of the four cases are reported: a use neither included nor kept, and one both included
      // and kept.
      if (!included && !kept) {
        problems.push_back(at(declared, layer.folder) + layer.folder + " uses " + used +
                           ", but none of its files includes a header of " + used +
                           ": drop the use");
      } else if (included && kept) {
        problems.push_back(at(keeps, layer.folder) + layer.folder + " keeps " + used +
                           ", which its files include: take it out of mj_layer_keep");
      }
    }
  }
  return problems;
}

}  // namespace mj

/*
 * Turns the manifest text into layers, libraries and scans in a single pass, one entry per line,
 * and answers which layer or library a path lies in. Parsing stops at the first line it rejects
 * and returns an error with that line's number, so a caller gets a whole manifest or none. The
 * lookups compare path text alone, without touching the disk.
 */
#include "LayerManifest.h"

#include <algorithm>
#include <sstream>

namespace mj {
namespace {

// The slash test keeps a folder from claiming a sibling with the same prefix: "src/net" holds
// "src/net/A.h" but not "src/network/A.h".
bool Holds(std::string_view folder, std::string_view path) {
  return path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
         path[folder.size()] == '/';
}

}  // namespace

std::string LayerDirectory(const std::string& folder) {
  return (folder.rfind("server/", 0) == 0 ? "" : "src/") + folder;
}

Result<LayerManifest> LayerManifest::Parse(std::string_view text) {
  LayerManifest manifest;
  std::istringstream lines{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind)) continue;
    const std::string where = "manifest line " + std::to_string(number) + ": ";
    if (kind == "layer") {
      Layer layer;
      if (!(words >> layer.folder >> layer.target)) {
        return Error(where + "a layer needs a folder and a target");
      }
      for (std::string used; words >> used;) layer.uses.push_back(used);
      manifest.layers_.push_back(std::move(layer));
    } else if (kind == "keep") {
      std::string folder;
      words >> folder;
      // The search sees just the layers read so far, so a keep line must come after its layer.
      auto layer = std::find_if(manifest.layers_.begin(), manifest.layers_.end(),
                                [&folder](const Layer& l) { return l.folder == folder; });
      if (layer == manifest.layers_.end()) {
        return Error(where + "keep names '" + folder + "', which is no layer above it");
      }
      for (std::string used; words >> used;) layer->kept.push_back(used);
    } else if (kind == "library") {
      Library library;
      if (!(words >> library.folder >> library.target)) {
        return Error(where + "a library needs a folder and a target");
      }
      for (std::string dir; words >> dir;) library.includes.push_back(dir);
      manifest.libraries_.push_back(std::move(library));
    } else if (kind == "scan" || kind == "links") {
      std::string folder;
      if (!(words >> folder)) return Error(where + "a " + kind + " needs a folder");
      // Indexing creates the record on first mention, so scan and links lines for one folder may
      // come in either order and repeated lines add up.
      Scan& scan = manifest.scans_[folder];
      auto& into = kind == "scan" ? scan.layers : scan.links;
      for (std::string word; words >> word;) into.insert(word);
    } else {
      return Error(where + "unknown entry '" + kind + "'");
    }
  }
  return manifest;
}

const Layer* LayerManifest::LayerOf(std::string_view path) const {
  const Layer* best = nullptr;
  std::size_t bestSize = 0;
  for (const Layer& layer : layers_) {
    const std::string dir = LayerDirectory(layer.folder);
    // Nested layers can both hold a file: with "table" and "table/overlays",
    // "src/table/overlays/A.h" matches both and the longer directory wins.
    if (Holds(dir, path) && dir.size() > bestSize) {
      best = &layer;
      bestSize = dir.size();
    }
  }
  return best;
}

const Library* LayerManifest::LibraryOf(std::string_view path) const {
  const Library* best = nullptr;
  for (const Library& library : libraries_) {
    if (Holds(library.folder, path) &&
        (best == nullptr || library.folder.size() > best->folder.size())) {
      best = &library;
    }
  }
  return best;
}

}  // namespace mj

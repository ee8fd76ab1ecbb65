/*
 * Reads the layer declaration from text, one entry per line, and finds the layer that holds a
 * path. Parse stops at the first bad line and returns an error with its number; LayerOf searches
 * the layers in the order they were read.
 */
#include "LayerManifest.h"

#include <sstream>

namespace mj {

Result<LayerManifest> LayerManifest::Parse(std::string_view text) {
  LayerManifest manifest;
  std::istringstream lines{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream words(line);
    std::string kind;
    // Blank lines are skipped but still counted.
    if (!(words >> kind)) continue;
    if (kind == "layer") {
      Layer layer;
      if (!(words >> layer.folder >> layer.target)) {
        return Error("manifest line " + std::to_string(number) +
                     ": a layer needs a folder and a target");
      }
      for (std::string used; words >> used;) layer.uses.push_back(used);
      manifest.layers_.push_back(std::move(layer));
    } else if (kind == "scan") {
      std::string folder;
      if (!(words >> folder)) {
        return Error("manifest line " + std::to_string(number) + ": a scan needs a folder");
      }
      // Creates the entry even when no folders follow, so that the folder is still scanned;
      // repeated lines for one folder add up.
      auto& allowed = manifest.scans_[folder];
      for (std::string used; words >> used;) allowed.insert(used);
    } else {
      return Error("manifest line " + std::to_string(number) + ": unknown entry '" + kind + "'");
    }
  }
  return manifest;
}

const Layer* LayerManifest::LayerOf(std::string_view path) const {
  const Layer* best = nullptr;
  for (const Layer& layer : layers_) {
    const std::string_view folder = layer.folder;
    // The slash test keeps net from claiming network/A.h, and the size test must come first so
    // that the index stays in range.
    const bool inside = path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
                        path[folder.size()] == '/';
    if (inside && (best == nullptr || folder.size() > best->folder.size())) best = &layer;
  }
  return best;
}

}  // namespace mj

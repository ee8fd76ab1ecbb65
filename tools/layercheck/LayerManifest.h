#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"

namespace mj {

// One library folder under src/ and the folders its files may include besides its own.
struct Layer {
  std::string folder;  // relative to src/, e.g. "table/overlays"
  std::string target;
  std::vector<std::string> uses;
};

// What the build wrote for the layer check: the layer table, and the folders outside src/
// (tests, benchmarks, programs) with the layer folders each may include.
//   layer <folder> <target> [<used folder>...]
//   scan <folder relative to the source root> [<allowed folder>...]
class LayerManifest {
 public:
  static Result<LayerManifest> Parse(std::string_view text);

  const std::vector<Layer>& layers() const { return layers_; }
  const std::map<std::string, std::set<std::string>>& scans() const { return scans_; }

  // The layer a path below src/ belongs to: the longest layer folder that holds it.
  const Layer* LayerOf(std::string_view path) const;

 private:
  std::vector<Layer> layers_;
  std::map<std::string, std::set<std::string>> scans_;
};

}  // namespace mj

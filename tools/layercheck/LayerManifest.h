#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"

namespace mj {

// One library folder and the folders its files may include besides its own.
struct Layer {
  std::string folder;  // e.g. "table/overlays" (under src/) or "server/store"
  std::string target;
  std::vector<std::string> uses;
  std::vector<std::string> kept;  // uses its files need not include (mj_layer_keep)
};

// A library of the tree outside the layers: a program's (apps/mjserver) or the tests' support.
struct Library {
  std::string folder;  // from the source root, e.g. "apps/mjserver"
  std::string target;
  std::vector<std::string> includes;  // its include directories from the root, "." for the root
};

// A folder outside the layers whose files are checked: the layer folders it may include and the
// targets of the libraries it links.
struct Scan {
  std::set<std::string> layers;
  std::set<std::string> links;
};

// What the build wrote for the layer check: the layer table, the other libraries, and the
// folders outside the layers (tests, benchmarks, programs) with what each may include.
//   layer <folder> <target> [<used folder>...]
//   keep <folder> <used folder>...
//   library <folder> <target> [<include directory>...]
//   scan <folder relative to the source root> [<allowed folder>...]
//   links <scanned folder> <library target>...
class LayerManifest {
 public:
  static Result<LayerManifest> Parse(std::string_view text);

  const std::vector<Layer>& layers() const { return layers_; }
  const std::vector<Library>& libraries() const { return libraries_; }
  const std::map<std::string, Scan>& scans() const { return scans_; }

  // Where a file is, by its path from the source root ("src/net/NetService.h",
  // "server/store/Store.h"): the layer or library of the longest folder that holds it.
  const Layer* LayerOf(std::string_view path) const;
  const Library* LibraryOf(std::string_view path) const;

 private:
  std::vector<Layer> layers_;
  std::vector<Library> libraries_;
  std::map<std::string, Scan> scans_;
};

// The folder a layer's files are in, from the source root: the server's layers keep their
// server/ prefix, every other is under src/.
std::string LayerDirectory(const std::string& folder);

}  // namespace mj

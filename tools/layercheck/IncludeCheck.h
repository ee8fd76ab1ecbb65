#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "LayerManifest.h"

namespace mj {

// Finds the #include "..." lines of a file that reach a folder the file may not use, and reports
// each as "file:line: <folder> ..." with the rule it breaks. A quoted header is found the way the
// build finds it: beside the including file, then (for a test or benchmark) under tests/, then
// under src/, the source root and the include directories of the libraries outside the layers;
// one found nowhere in the tree is a fault
// (a package's header is included with <...>). Includes in comments, and <...> includes, are not
// looked at. It also keeps which layers each layer's files include, for UnusedUses.
class IncludeCheck {
 public:
  // exists tells whether a file is there, by its path from the source root.
  IncludeCheck(const LayerManifest& manifest, std::function<bool(const std::string&)> exists);

  // A file of a layer ("src/net/NetService.cpp", "server/store/Store.h"): it may include its own
  // layer and the layers it uses, nothing else.
  std::vector<std::string> CheckSource(const std::string& path, std::string_view text);
  // A file of a folder outside the layers that the build registered ("tests/net", "apps/client"):
  // its own folder, the layer folders its scan allows, the headers of the libraries it links,
  // and, from a test or benchmark folder, the test tree's header-only helpers.
  std::vector<std::string> CheckScanned(const std::string& path, const std::string& folder,
                                        std::string_view text) const;

  // After every layer file went through CheckSource: each declared use of a layer with files
  // that none of them includes a header of, as "cmake/MjLayerTable.cmake:<line>: ...". table is
  // that file's text (for the line of each declaration).
  std::vector<std::string> UnusedUses(std::string_view table) const;

 private:
  struct Includer {
    const std::string& path;
    const std::string& owner;  // the layer or scanned folder, as it is named
    const Layer* layer;        // null for a scanned folder
    const Scan* scan;          // null for a layer's file
  };

  std::vector<std::string> Check(const Includer& includer, std::string_view text,
                                 std::set<std::string>* reached) const;
  // The file a quoted header names, from the source root; empty when there is none.
  std::string Resolve(const std::string& directory, std::string_view header) const;
  // Why the includer may not include the resolved file; empty when it may.
  std::string Refusal(const Includer& includer, const std::string& resolved,
                      std::set<std::string>* reached) const;

  const LayerManifest& manifest_;
  std::function<bool(const std::string&)> exists_;
  std::vector<std::string> roots_;  // where headers are looked for after the includer's folder
  std::map<std::string, std::set<std::string>> reached_;  // layer -> the layers its files include
};

}  // namespace mj

#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "LayerManifest.h"

namespace mj {

// Finds the #include "..." lines of a file that reach a layer folder the file may not use, and
// reports each as "file:line: <folder> may not include <header>". Includes in comments, and
// <...> includes (system headers such as <net/if.h>), are not looked at.
class IncludeCheck {
 public:
  // exists tells whether a file is there, by its path from the source root; it resolves a
  // header named relative to the including file ("headless/HeadlessRunner.h" in src/engine).
  IncludeCheck(const LayerManifest& manifest, std::function<bool(const std::string&)> exists);

  // A file under src/ ("src/net/NetService.cpp"): its own layer and the layers it uses.
  std::vector<std::string> CheckSource(const std::string& path, std::string_view text) const;
  // A file of a folder outside src/ ("tests/net/..."): the allowed layer folders only.
  std::vector<std::string> CheckScanned(const std::string& path, const std::string& folder,
                                        const std::set<std::string>& allowed,
                                        std::string_view text) const;

 private:
  std::vector<std::string> Check(const std::string& path, const std::string& owner,
                                 const std::set<std::string>& allowed, bool underSrc,
                                 std::string_view text) const;

  const LayerManifest& manifest_;
  std::function<bool(const std::string&)> exists_;
};

}  // namespace mj

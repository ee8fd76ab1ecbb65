#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "LayerManifest.h"

namespace mj {

// The README's layer table, rows of the form
//   | `mj_app` | `src/app/` | `net`, `protocol`, `engine` |
// ("—" for a layer that uses nothing). The table repeats the build's declaration for readers;
// Compare says where the two differ, so that the layers stay declared once.
class ReadmeLayerTable {
 public:
  struct Row {
    int line = 0;
    std::string target;
    std::string folder;
    std::vector<std::string> uses;
  };

  static ReadmeLayerTable Parse(std::string_view text);

  const std::vector<Row>& rows() const { return rows_; }
  // "README.md:<line>: ..." for each row that differs from the manifest's layers, each layer
  // without a row and each row without a layer.
  std::vector<std::string> Compare(const LayerManifest& manifest) const;

 private:
  std::vector<Row> rows_;
};

}  // namespace mj

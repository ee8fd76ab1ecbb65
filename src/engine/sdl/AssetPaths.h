#pragma once

#include <filesystem>

namespace mj {

// Where the generated assets (card pictures, sounds) are found: the MJ_ASSETS_DIR environment
// variable when set, else "assets" beside the program's folder when it exists, else the
// build tree's folder.
class AssetPaths {
 public:
  static std::filesystem::path Default();
  static std::filesystem::path BuildTree();
};

}  // namespace mj

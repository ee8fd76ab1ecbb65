#pragma once

#include <string>

namespace mj {

// One row of the scene table.
struct SceneNameHolder {
  std::string own;                 // engine name of the scene to show
  std::string loading;             // loading scene shown before it; empty for a direct switch
  bool isAdditiveLoading = false;  // the loading scene goes on top of the current one
};

}  // namespace mj

/*
 * Receives the outcome of loading a placement; the id tells answers apart when one listener serves
 * several placements.
 */
#pragma once

#include <string_view>

#include "services/AdError.h"

namespace mj {

class IAdsLoadListener {
 public:
  virtual ~IAdsLoadListener() = default;
  virtual void OnAdLoaded(std::string_view placementId) = 0;
  virtual void OnAdFailedToLoad(std::string_view placementId, AdError error,
                                std::string_view message) = 0;
};

}  // namespace mj

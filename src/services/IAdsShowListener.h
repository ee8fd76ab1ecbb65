/*
 * Receives the stages of showing a placement. Completion carries a state because a skipped
 * advertisement also completes, so a listener that grants a reward must check for COMPLETED.
 */
#pragma once

#include <string_view>

#include "services/AdError.h"
#include "services/AdShowCompletionState.h"

namespace mj {

class IAdsShowListener {
 public:
  virtual ~IAdsShowListener() = default;
  virtual void OnShowStart(std::string_view placementId) = 0;
  virtual void OnShowClick(std::string_view placementId) = 0;
  virtual void OnShowComplete(std::string_view placementId, AdShowCompletionState state) = 0;
  virtual void OnShowFailure(std::string_view placementId, AdError error,
                             std::string_view message) = 0;
};

}  // namespace mj

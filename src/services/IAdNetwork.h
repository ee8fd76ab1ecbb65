#pragma once

#include <memory>
#include <string>

#include "services/IAdsInitializationListener.h"
#include "services/IAdsLoadListener.h"
#include "services/IAdsShowListener.h"

namespace mj {

// The ad network's SDK. Each call answers through its listener later (or at once); listeners
// are held weakly, so one that has gone (its scene left) is simply not called. Main thread.
class IAdNetwork {
 public:
  virtual ~IAdNetwork() = default;
  virtual void Initialize(const std::string& gameId, bool testMode,
                          std::weak_ptr<IAdsInitializationListener> listener) = 0;
  virtual void Load(const std::string& placementId, std::weak_ptr<IAdsLoadListener> listener) = 0;
  virtual void Show(const std::string& placementId, std::weak_ptr<IAdsShowListener> listener) = 0;
};

}  // namespace mj

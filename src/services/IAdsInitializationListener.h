/*
 * Receives the outcome of initialising an ad network: completion, or failure with an error and a
 * message.
 */
#pragma once

#include <string_view>

#include "services/AdError.h"

namespace mj {

class IAdsInitializationListener {
 public:
  virtual ~IAdsInitializationListener() = default;
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(AdError error, std::string_view message) = 0;
};

}  // namespace mj

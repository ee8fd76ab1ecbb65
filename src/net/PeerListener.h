#pragma once

#include <cstdint>
#include <string>

#include "wire/ParameterTable.h"

namespace mj {

enum class DebugLevel : std::uint8_t { kError = 1, kWarning = 2, kInfo = 3, kAll = 5 };

// What a ClientPeer calls back, always on the thread inside ClientPeer::Service().
class PeerListener {
 public:
  virtual ~PeerListener() = default;
  virtual void DebugReturn(DebugLevel level, const std::string& message) = 0;
  virtual void OnOperationResponse(std::uint8_t code, const ParameterTable& params) = 0;
  virtual void OnStatusChanged(int status) = 0;
  virtual void OnEvent(std::uint8_t code, const ParameterTable& params) = 0;
};

}  // namespace mj

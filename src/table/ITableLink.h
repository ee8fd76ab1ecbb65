#pragma once

#include <cstdint>

#include "wire/ParameterTable.h"

namespace mj {

// Where the table's outgoing operations go: the connection service in the scene, a recorder in
// tests. Reliable, unencrypted.
class ITableLink {
 public:
  virtual ~ITableLink() = default;
  virtual void Send(std::uint8_t code, const ParameterTable& parameters) = 0;
};

}  // namespace mj

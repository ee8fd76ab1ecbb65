#pragma once

#include "net/NetService.h"

namespace mj {

// Holder of the process's one server link.
class Global {
 public:
  Global() = delete;
  static inline NetService PS;
};

}  // namespace mj

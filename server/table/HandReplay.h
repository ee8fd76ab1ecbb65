#pragma once

#include <string>

#include "server/table/HandLog.h"

namespace mj::server {

// Plays a hand's log through a fresh engine and describes it move by move, one line each:
// the deal, every draw, discard, claim, declaration and special, refused inputs, the end.
class HandReplay {
 public:
  static std::string Describe(const HandLog& log);
};

}  // namespace mj::server

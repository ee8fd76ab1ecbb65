#pragma once

#include <string>
#include <vector>

#include "server/table/TableMessage.h"

namespace mj::server {

// What one input did: the messages to send in order, or the reason it was refused (then
// nothing changed and there are no messages).
struct TableStep {
  std::vector<TableMessage> messages;
  std::string refusal;
  bool Refused() const { return !refusal.empty(); }
};

}  // namespace mj::server

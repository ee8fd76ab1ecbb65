#pragma once

#include <vector>

#include "server/table/TableMessage.h"
#include "server/table/TableRefusal.h"

namespace mj::server {

// What one input did: the messages to send in order, or the reason it was refused (then
// nothing changed and there are no messages).
struct TableStep {
  std::vector<TableMessage> messages;
  TableRefusal refusal = TableRefusal::kNone;
  bool Refused() const { return refusal != TableRefusal::kNone; }
};

}  // namespace mj::server

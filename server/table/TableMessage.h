#pragma once

#include "wire/ParameterTable.h"

namespace mj::server {

// An event 5 for one seat: key 0 the message code, key 1 the record, player 0 the receiver.
struct TableMessage {
  int seat = 0;
  ParameterTable event;
  bool operator==(const TableMessage&) const = default;
};

}  // namespace mj::server

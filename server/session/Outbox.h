#pragma once

#include <cstdint>

#include "core/SessionId.h"
#include "wire/ParameterTable.h"

namespace mj::server {

// Where the operation families' events go: the transport in the server, a recorder in tests.
class Outbox {
 public:
  virtual ~Outbox() = default;
  // False when the session is gone or closing (the event is not sent).
  virtual bool Send(SessionId session, std::uint8_t code, const ParameterTable& params) = 0;
  // Disconnects after what is queued for the session.
  virtual void Drop(SessionId session) = 0;
};

}  // namespace mj::server

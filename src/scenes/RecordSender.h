#pragma once

#include "net/NetService.h"

namespace mj {

// Sends an operation record (src/protocol) under its own code.
class RecordSender {
 public:
  template <class R>
  static void Send(NetService& ps, const R& record) {
    ps.Send(R::kCode, record.ToDictionary());
  }
  // Sealed: the sign-in operations.
  template <class R>
  static void SendSealed(NetService& ps, const R& record) {
    ps.SendE(R::kCode, record.ToDictionary());
  }
};

}  // namespace mj

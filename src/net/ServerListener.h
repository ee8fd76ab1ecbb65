#pragma once

#include <cstdint>
#include <string>

#include "core/SessionId.h"
#include "wire/ParameterTable.h"

namespace mj {

// What a ServerHost calls back, always inside ServerHost::Service() on the calling thread.
class ServerListener {
 public:
  virtual ~ServerListener() = default;
  // The peer finished the handshake and its hello named our application; from now on every
  // frame both ways is sealed.
  virtual void OnPeerConnected(SessionId session) = 0;
  // encrypted is the flag the game sent the operation with (SendE); the frame itself is
  // sealed either way.
  virtual void OnOperation(SessionId session, std::uint8_t code, const ParameterTable& params,
                           bool encrypted) = 0;
  // Only for sessions that OnPeerConnected announced.
  virtual void OnPeerDisconnected(SessionId session) = 0;
  // A frame was refused, or a peer refused or dropped (session 0 for a peer that never got
  // one). Never carries key material.
  virtual void OnRefused(SessionId /*session*/, const std::string& /*why*/) {}
};

}  // namespace mj

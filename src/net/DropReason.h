#pragma once

#include <cstdint>
#include <string_view>

namespace mj {

// Why a ServerHost disconnected a peer; travels as the ENet disconnect data, and the client
// logs it.
enum class DropReason : std::uint32_t {
  kNone = 0,
  kDropped = 1,           // ServerHost::Drop() by the server's own logic
  kWrongApplication = 2,  // the handshake's hello named another application
  kProtocol = 3,          // anything but a valid handshake first, a handshake that fails
  kHandshakeTimeout = 4,  // no valid handshake in time
  kServerFull = 5,        // every slot holds a peer that finished its handshake
  kAddressFull = 6,       // the address has as many peers as it may hold
  kEvicted = 7,           // an unproven peer dropped to make room for a newer one
};

constexpr std::string_view ToString(DropReason reason) {
  switch (reason) {
    case DropReason::kNone:
      return "no reason given";
    case DropReason::kDropped:
      return "dropped by the server";
    case DropReason::kWrongApplication:
      return "the server serves another application";
    case DropReason::kProtocol:
      return "protocol violation";
    case DropReason::kHandshakeTimeout:
      return "no handshake in time";
    case DropReason::kServerFull:
      return "the server is full";
    case DropReason::kAddressFull:
      return "too many connections from this address";
    case DropReason::kEvicted:
      return "dropped to make room before finishing the handshake";
  }
  return "unknown reason";
}

}  // namespace mj

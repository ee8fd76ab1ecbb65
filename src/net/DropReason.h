#pragma once

#include <cstdint>
#include <string_view>

namespace mj {

// Why a ServerHost disconnected a peer; travels as the ENet disconnect data, and the client
// logs it.
enum class DropReason : std::uint32_t {
  kNone = 0,
  kDropped = 1,           // ServerHost::Drop() by the server's own logic
  kWrongApplication = 2,  // the hello named another application
  kProtocol = 3,          // anything before a valid hello, a bad exchange, a repeated hello
  kHelloTimeout = 4,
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
    case DropReason::kHelloTimeout:
      return "no hello in time";
  }
  return "unknown reason";
}

}  // namespace mj

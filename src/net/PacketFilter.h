#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace mj {

// Sees every raw UDP datagram a host receives, before ENet parses it; returning true drops it.
// Tests use it to simulate a lossy network.
using PacketFilter = std::function<bool(std::span<const std::uint8_t> datagram)>;

}  // namespace mj

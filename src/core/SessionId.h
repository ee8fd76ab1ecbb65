#pragma once

#include <cstdint>

namespace mj {

// The server's own name for a connected peer. Never reused within one server run, unlike the
// transport's peer slot behind it.
using SessionId = std::uint64_t;

}  // namespace mj

#pragma once

#include <array>
#include <cstdint>

namespace mj {

// The two transport keys of one link after the handshake: rx opens what the other side
// sealed, tx seals what this side sends. Wiped on destruction.
struct SessionKeys {
  std::array<std::uint8_t, 32> rx{};
  std::array<std::uint8_t, 32> tx{};

  SessionKeys() = default;
  SessionKeys(const SessionKeys&) = default;
  SessionKeys& operator=(const SessionKeys&) = default;
  ~SessionKeys();
};

}  // namespace mj

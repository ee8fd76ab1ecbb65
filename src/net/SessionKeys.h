#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "net/KeyPair.h"

namespace mj {

// The two keys of one link after the key exchange: rx opens what the other side sealed, tx
// seals what this side sends. Wiped on destruction.
struct SessionKeys {
  std::array<std::uint8_t, 32> rx{};
  std::array<std::uint8_t, 32> tx{};

  SessionKeys() = default;
  SessionKeys(const SessionKeys&) = default;
  SessionKeys& operator=(const SessionKeys&) = default;
  ~SessionKeys();

  // crypto_kx on either side; empty when the peer's public key is unusable (all zero or of
  // low order), so a bad pinned key can never yield a working channel.
  static std::optional<SessionKeys> ForClient(const KeyPair& client,
                                              const KeyPair::PublicKey& server);
  static std::optional<SessionKeys> ForServer(const KeyPair& server,
                                              const KeyPair::PublicKey& client);
};

}  // namespace mj

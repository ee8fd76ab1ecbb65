#include "net/SessionKeys.h"

#include <sodium.h>

namespace mj {

static_assert(crypto_kx_SESSIONKEYBYTES == 32);
static_assert(crypto_kx_PUBLICKEYBYTES == KeyPair::kKeySize);
static_assert(crypto_kx_SECRETKEYBYTES == KeyPair::kKeySize);

SessionKeys::~SessionKeys() {
  sodium_memzero(rx.data(), rx.size());
  sodium_memzero(tx.data(), tx.size());
}

std::optional<SessionKeys> SessionKeys::ForClient(const KeyPair& client,
                                                  const KeyPair::PublicKey& server) {
  if (sodium_is_zero(server.data(), server.size()) != 0) return std::nullopt;
  SessionKeys keys;
  // Fails for a low-order server key, whose shared secret would be predictable.
  if (crypto_kx_client_session_keys(keys.rx.data(), keys.tx.data(), client.publicKey().data(),
                                    client.secretKey().data(), server.data()) != 0) {
    return std::nullopt;
  }
  return keys;
}

std::optional<SessionKeys> SessionKeys::ForServer(const KeyPair& server,
                                                  const KeyPair::PublicKey& client) {
  if (sodium_is_zero(client.data(), client.size()) != 0) return std::nullopt;
  SessionKeys keys;
  if (crypto_kx_server_session_keys(keys.rx.data(), keys.tx.data(), server.publicKey().data(),
                                    server.secretKey().data(), client.data()) != 0) {
    return std::nullopt;
  }
  return keys;
}

}  // namespace mj

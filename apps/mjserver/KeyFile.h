#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/Result.h"
#include "net/KeyPair.h"

namespace mj::server {

// The server's long-term key pair: made on first start and written (owner-only, replaced
// whole) as 64 hex digits; loaded from there after.
class KeyFile {
 public:
  struct Loaded {
    KeyPair keyPair;
    bool created = false;
  };
  static Result<Loaded> LoadOrCreate(const std::string& path);
  // A 32-byte secret (the device passwords' hash key), kept the same way.
  struct Secret {
    std::array<std::uint8_t, 32> bytes{};
    bool created = false;
  };
  static Result<Secret> LoadOrCreateSecret(const std::string& path);
  // Writes text to path through a temporary file and a rename, so a reader sees the old file
  // or the new one whole.
  static Result<void> WriteWhole(const std::string& path, const std::string& text, int mode);
};

}  // namespace mj::server

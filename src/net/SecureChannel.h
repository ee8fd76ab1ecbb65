#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "net/SessionKeys.h"

namespace mj {

enum class OpenError : std::uint8_t {
  kNone,
  kTooShort,           // shorter than a counter and a tag
  kBadChannel,         // a channel this link does not have
  kUnexpectedCounter,  // replayed, reordered or skipped
  kForged,             // the tag does not verify (wrong key, altered bytes or header)
};

std::string_view ToString(OpenError error);

// Seals and opens payloads of one link with ChaCha20-Poly1305 (IETF). Every channel and
// direction has its own 64-bit counter that serves as the nonce and travels in front of the
// ciphertext; the receiver accepts only the exact next counter, because ENet delivers each
// channel reliably and in order, so anything else is a replay or an injection.
//
//   sealed := counter:u64 LE  ciphertext  tag[16]
//   nonce  := channel:u8 0 0 0 counter:u64 LE
//
// Not thread-safe, like the host that owns it.
class SecureChannel {
 public:
  static constexpr std::size_t kChannels = 2;
  static constexpr std::size_t kCounterSize = 8;
  static constexpr std::size_t kTagSize = 16;
  static constexpr std::size_t kOverhead = kCounterSize + kTagSize;

  explicit SecureChannel(const SessionKeys& keys);
  ~SecureChannel();
  SecureChannel(const SecureChannel&) = delete;
  SecureChannel& operator=(const SecureChannel&) = delete;

  // Appends the sealed form of plain to out. The associated data ad is authenticated but not
  // sent. False (out unchanged) for an unknown channel or a spent counter.
  bool Seal(std::uint8_t channel, std::span<const std::uint8_t> ad,
            std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& out);
  // The plaintext, or empty with the reason in error. A refused payload does not move the
  // receive counter, so the genuine next payload still opens.
  std::optional<std::vector<std::uint8_t>> Open(std::uint8_t channel,
                                                std::span<const std::uint8_t> ad,
                                                std::span<const std::uint8_t> sealed,
                                                OpenError* error = nullptr);

  std::uint64_t NextSendCounter(std::uint8_t channel) const;
  std::uint64_t NextReceiveCounter(std::uint8_t channel) const;

 private:
  std::array<std::uint8_t, 32> rxKey_{};
  std::array<std::uint8_t, 32> txKey_{};
  std::array<std::uint64_t, kChannels> sendCounter_{};
  std::array<std::uint64_t, kChannels> receiveCounter_{};
};

}  // namespace mj

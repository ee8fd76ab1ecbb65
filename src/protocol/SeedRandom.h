#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mj {

// All of a hand's randomness, from one 32-byte seed.
//
// The byte stream is libsodium's randombytes_buf_deterministic(seed): ChaCha20 keyed by the
// seed, so a longer request of the same seed starts with the bytes of a shorter one. The stream
// is read four bytes at a time as little-endian 32-bit words. Uniform(n) rejects words at or
// above 2^32 - (2^32 mod n) and returns word mod n, so every value is equally likely. Shuffle
// is Fisher-Yates from the last element down: for i = size-1 .. 1, swap element i with
// element Uniform(i + 1).
class SeedRandom {
 public:
  using Seed = std::array<std::uint8_t, 32>;

  explicit SeedRandom(const Seed& seed);

  std::uint32_t Uniform(std::uint32_t n);
  template <class T>
  void Shuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) {
      const std::size_t j = Uniform(static_cast<std::uint32_t>(i));
      std::swap(items[i - 1], items[j]);
    }
  }

  static Seed Commitment(const Seed& seed);  // SHA-256
  static Seed Fresh();                       // from the system's generator

 private:
  std::uint32_t Word();
  Seed seed_;
  std::vector<std::uint8_t> stream_;
  std::size_t at_ = 0;
};

}  // namespace mj

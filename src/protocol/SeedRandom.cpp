/*
 * Expands a seed into a repeatable stream of words and draws bounded numbers from it. Equal seeds
 * give equal results only if the calls come in the same order with the same bounds, since each
 * draw moves the shared position.
 */
#include "protocol/SeedRandom.h"

#include <sodium.h>

namespace mj {

SeedRandom::SeedRandom(const Seed& seed) : seed_(seed) {
  static_assert(sizeof(Seed) == randombytes_SEEDBYTES);
  stream_.resize(1024);
  randombytes_buf_deterministic(stream_.data(), stream_.size(), seed_.data());
}

std::uint32_t SeedRandom::Word() {
  // The first 1024 bytes hold 256 words, so the 257th call doubles the buffer; at_ stays where it
  // was.
  if (at_ + 4 > stream_.size()) {
    // The longer stream repeats the shorter one, so reading simply goes on past its end.
    stream_.resize(stream_.size() * 2);
    randombytes_buf_deterministic(stream_.data(), stream_.size(), seed_.data());
  }
  // Built by shifts, so the word is the same whatever the machine's byte order.
  const std::uint32_t w = static_cast<std::uint32_t>(stream_[at_]) |
                          (static_cast<std::uint32_t>(stream_[at_ + 1]) << 8) |
                          (static_cast<std::uint32_t>(stream_[at_ + 2]) << 16) |
                          (static_cast<std::uint32_t>(stream_[at_ + 3]) << 24);
  at_ += 4;
  return w;
}

std::uint32_t SeedRandom::Uniform(std::uint32_t n) {
  // Returns without using a word, and keeps zero out of the modulo below.
  if (n <= 1) return 0;
  const std::uint64_t range = std::uint64_t{1} << 32;
  // For n = 6 the remainder is 4, so the limit is 4294967292 and the top four words are redrawn.
  // For a power of two it is 2^32 itself, which needs the 64-bit type.
  const std::uint64_t limit = range - range % n;
  for (;;) {
    const std::uint32_t w = Word();
    if (w < limit) return w % n;
  }
}

SeedRandom::Seed SeedRandom::Commitment(const Seed& seed) {
  Seed out{};
  crypto_hash_sha256(out.data(), seed.data(), seed.size());
  return out;
}

SeedRandom::Seed SeedRandom::Fresh() {
  Seed out{};
  randombytes_buf(out.data(), out.size());
  return out;
}

}  // namespace mj

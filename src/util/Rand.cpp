/*
 * Draws numbers from one lazily built Mersenne Twister, holding its mutex while the engine's state
 * advances.
 */
#include "util/Rand.h"

#include <array>
#include <functional>
#include <mutex>
#include <random>
#include <string_view>

namespace mj {

namespace {

struct Generator {
  std::mutex mutex;
  std::mt19937 engine;
};

// Seeded from a fresh random 128-bit identifier folded to 32 bits.
std::uint32_t FreshSeed() {
  std::random_device device;
  std::array<std::uint32_t, 4> id{};
  for (auto& word : id) word = device();
  const std::string_view bytes(reinterpret_cast<const char*>(id.data()), sizeof id);
  const std::uint64_t hash = std::hash<std::string_view>{}(bytes);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

Generator& Shared() {
  // The language builds a local static once even if two threads arrive together, so the mutex need
  // only cover draws.
  static Generator generator{{}, std::mt19937(FreshSeed())};
  return generator;
}

}  // namespace

std::int32_t Rand::R(std::int32_t max) {
  if (max <= 0) return 0;
  Generator& g = Shared();
  // Both bounds are inclusive. The early return keeps max = 0 from forming the invalid range 0 to
  // -1.
  std::uniform_int_distribution<std::int32_t> pick(0, max - 1);
  std::lock_guard<std::mutex> lock(g.mutex);
  return pick(g.engine);
}

}  // namespace mj

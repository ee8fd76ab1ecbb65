// A forged count must not make the decoder allocate more than the input could fill. Counts the
// bytes requested through operator new while one decode runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "wire/WireCodec.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<std::size_t> g_requested{0};
}  // namespace

void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_requested += size;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace mj {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One table entry (key 1, the given tag) whose count claims every byte that follows, and then
// a first element that is refused.
Bytes ForgedCount(std::uint8_t tag, std::size_t left, std::uint8_t filler) {
  Bytes count;
  for (auto n = static_cast<std::uint32_t>(left); count.empty() || n != 0; n >>= 7) {
    count.push_back(static_cast<std::uint8_t>((n & 0x7F) | (n >= 0x80 ? 0x80 : 0)));
  }
  // Sized once: growing a small vector to this size trips a false bounds warning at -O3.
  Bytes b(3 + count.size() + left, filler);
  b[0] = 1;
  b[1] = 1;
  b[2] = tag;
  std::copy(count.begin(), count.end(), b.begin() + 3);
  return b;
}

std::size_t RequestedWhileDecoding(const Bytes& bytes, WireError expected) {
  g_requested = 0;
  g_counting = true;
  const auto result = WireCodec::DecodeTable(bytes);
  g_counting = false;
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error(), expected) << ToString(result.error());
  return g_requested.load();
}

TEST(WireCodecMemoryTest, ForgedCountsCostNoMoreThanTheInput) {
  constexpr std::size_t kLeft = 64 * 1024;
  // A string array of kLeft strings whose first string claims more bytes than are left.
  Bytes strings = ForgedCount(7, kLeft, 0);
  const std::size_t first = strings.size() - kLeft;
  strings[first] = 0xFF;
  strings[first + 1] = 0xFF;
  strings[first + 2] = 0x7F;
  EXPECT_LE(RequestedWhileDecoding(strings, WireError::kLengthOverrun), 2 * kLeft);
  static_assert(kLeft > 32 * sizeof(std::string), "the bound, not the allowance, is tested");
  // A nested table of as many entries as the bytes allow, whose first key repeats.
  Bytes table{1, 1, 8, 0x80, 0x02};  // 256 entries claimed
  for (int i = 0; i < 256 * 3; ++i) table.push_back(1);
  table[5] = 5;  // first entry: key 5, tag 1, byte 1; the next key 1 descends
  // Beyond the bytes, a small fixed allowance that every real table fits in.
  EXPECT_LE(RequestedWhileDecoding(table, WireError::kKeyOrder),
            2 * table.size() + 32 * sizeof(ParameterTable::Entry));
}

}  // namespace
}  // namespace mj

/*
 * Turns parameter tables into their binary form and back. Encoding measures a table and then
 * writes it through a raw pointer, so the size and write visitors must agree on the length of each
 * value. Decoding moves a cursor over borrowed bytes; its methods return false at the first
 * problem and keep that error, which the public decode functions hand back in place of a result.
 * Nested tables recurse in both directions, and input with bytes left over is refused.
 */
#include "wire/WireCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace mj {

std::string_view ToString(WireError error) {
  switch (error) {
    case WireError::kNone:
      return "no error";
    case WireError::kTruncated:
      return "truncated";
    case WireError::kLengthOverrun:
      return "length exceeds the remaining bytes";
    case WireError::kBadLength:
      return "bad length encoding";
    case WireError::kUnknownTag:
      return "unknown type tag";
    case WireError::kTrailingBytes:
      return "trailing bytes";
    case WireError::kTooDeep:
      return "tables nested too deeply";
    case WireError::kKeyOrder:
      return "keys not strictly ascending";
    case WireError::kBadBool:
      return "boolean not 0 or 1";
    case WireError::kBadText:
      return "string is not UTF-8";
  }
  return "unknown error";
}

namespace {

// These numbers are part of the wire format, so changing one makes existing data unreadable. Each
// is one more than the index of its alternative in ParameterValue.
enum Tag : std::uint8_t {
  kByte = 1,
  kBool = 2,
  kInt32 = 3,
  kString = 4,
  kBytes = 5,
  kBools = 6,
  kStrings = 7,
  kTable = 8,
  kInt16 = 9,
  kInt64 = 10,
  kUInt32 = 11,
  kFloat = 12,
  kDouble = 13,
};

// Tag of each ParameterValue alternative, by index.
constexpr std::uint8_t kTagOf[] = {kByte,  kBool,  kInt32, kString, kBytes, kBools, kStrings,
                                   kTable, kInt16, kInt64, kUInt32, kFloat, kDouble};
// Stops the build when an alternative is added without a tag. It compares counts only, so the
// order must be kept by hand.
static_assert(std::size(kTagOf) == std::variant_size_v<ParameterValue>);

// ---- writing ----
// Two passes: the exact size first, so that the bytes are then written through a plain pointer
// into a buffer that was grown once.

std::size_t VarintSize(std::uint32_t v) {
  // Each byte carries seven bits, and even zero needs one byte: 127 takes one byte, 128 takes two.
  std::size_t n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

std::size_t TableSize(const ParameterTable& table);

// Gives the payload size of a value, without its key and tag. The template overload takes the
// fixed-width numbers. A change here needs the same change in ValueWriter, or the writer would run
// past the buffer or leave bytes unused.
struct ValueSize {
  std::size_t operator()(std::uint8_t) const { return 1; }
  std::size_t operator()(bool) const { return 1; }
  std::size_t operator()(const std::string& v) const { return Sized(v.size()); }
  std::size_t operator()(const std::vector<std::uint8_t>& v) const { return Sized(v.size()); }
  std::size_t operator()(const std::vector<bool>& v) const { return Sized(v.size()); }
  std::size_t operator()(const std::vector<std::string>& v) const {
    std::size_t n = VarintSize(static_cast<std::uint32_t>(v.size()));
    for (const std::string& s : v) n += Sized(s.size());
    return n;
  }
  std::size_t operator()(const NestedTable& v) const { return TableSize(v.get()); }
  template <class T>
  std::size_t operator()(T) const {
    return sizeof(T);
  }
  static std::size_t Sized(std::size_t n) { return VarintSize(static_cast<std::uint32_t>(n)) + n; }
};

std::size_t TableSize(const ParameterTable& table) {
  // The two bytes per entry are its key and tag. A table with the byte 5 under key 1 takes 1 + 2 +
  // 1 = 4 bytes: 01 01 01 05.
  std::size_t n = VarintSize(static_cast<std::uint32_t>(table.size())) + 2 * table.size();
  for (const auto& entry : table) n += std::visit(ValueSize{}, entry.second);
  return n;
}

std::uint8_t* PutVarint(std::uint32_t v, std::uint8_t* p) {
  // Low groups go first, with the high bit set on all but the last byte: 300 becomes AC 02.
  while (v >= 0x80) {
    *p++ = static_cast<std::uint8_t>(v | 0x80);
    v >>= 7;
  }
  *p++ = static_cast<std::uint8_t>(v);
  return p;
}

template <class T>
std::uint8_t* PutFixed(T v, std::uint8_t* p) {
  using U = std::make_unsigned_t<
      std::conditional_t<std::is_floating_point_v<T>,
                         std::conditional_t<sizeof(T) == 4, std::int32_t, std::int64_t>, T>>;
  // Shifting an unsigned copy of the bits gives little-endian output whatever the host's byte
  // order, and works for negative and floating-point values too.
  const U u = std::bit_cast<U>(v);
  for (std::size_t i = 0; i < sizeof(U); ++i) *p++ = static_cast<std::uint8_t>(u >> (8 * i));
  return p;
}

std::uint8_t* PutBytes(const void* data, std::size_t n, std::uint8_t* p) {
  p = PutVarint(static_cast<std::uint32_t>(n), p);
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (n != 0) std::memcpy(p, data, n);
  return p + n;
}

std::uint8_t* PutTable(const ParameterTable& table, std::uint8_t* p);

// Writes one payload at p. Every overload returns the position just after its last byte, which
// becomes the place for the next entry.
struct ValueWriter {
  std::uint8_t* p;
  std::uint8_t* operator()(std::uint8_t v) const {
    *p = v;
    return p + 1;
  }
  std::uint8_t* operator()(bool v) const {
    *p = v ? 1 : 0;
    return p + 1;
  }
  std::uint8_t* operator()(const std::string& v) const { return PutBytes(v.data(), v.size(), p); }
  std::uint8_t* operator()(const std::vector<std::uint8_t>& v) const {
    return PutBytes(v.data(), v.size(), p);
  }
  std::uint8_t* operator()(const std::vector<bool>& v) const {
    std::uint8_t* q = PutVarint(static_cast<std::uint32_t>(v.size()), p);
    // std::vector<bool> packs its elements and has no byte array to copy from, so each flag is
    // written separately.
    for (bool b : v) *q++ = b ? 1 : 0;
    return q;
  }
  std::uint8_t* operator()(const std::vector<std::string>& v) const {
    std::uint8_t* q = PutVarint(static_cast<std::uint32_t>(v.size()), p);
    for (const std::string& s : v) q = PutBytes(s.data(), s.size(), q);
    return q;
  }
  std::uint8_t* operator()(const NestedTable& v) const { return PutTable(v.get(), p); }
  template <class T>
  std::uint8_t* operator()(T v) const {
    return PutFixed(v, p);
  }
};

std::uint8_t* PutTable(const ParameterTable& table, std::uint8_t* p) {
  p = PutVarint(static_cast<std::uint32_t>(table.size()), p);
  // Iteration follows ascending keys, which is the order the decoder insists on.
  for (const auto& [key, value] : table) {
    *p++ = key;
    *p++ = kTagOf[value.index()];
    p = std::visit(ValueWriter{p}, value);
  }
  return p;
}

// A null code means a bare table without the leading code byte. Existing contents of out stay in
// place and the new bytes follow them.
void Append(const ParameterTable& table, const std::uint8_t* code, std::vector<std::uint8_t>& out) {
  const std::size_t start = out.size();
  const std::size_t size = (code != nullptr ? 1 : 0) + TableSize(table);
  out.resize(start + size);
  // Taken after the resize, which may have moved the buffer.
  std::uint8_t* p = out.data() + start;
  if (code != nullptr) *p++ = *code;
  PutTable(table, p);
}

// ---- reading ----

bool IsUtf8(const std::uint8_t* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    std::uint32_t cp;
    // The lead byte's top bits give the sequence length and its low bits start the code point. For
    // C3 A9, cp starts as 3 and the second byte makes it (3 << 6) | 0x29 = 0xE9.
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end is refused before its continuation bytes are read.
    if (n - i < len) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin[len] is the smallest code point that needs len bytes. C0 80 decodes to 0, below 0x80,
    // and is therefore refused.
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

// A forward-only cursor over bytes it does not own, which must outlive it. After a false return
// the position and any output are unspecified for callers, so they stop at once and read error().
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes)
      : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  WireError error() const { return error_; }
  bool AtEnd() const { return p_ == end_; }
  std::size_t Left() const { return static_cast<std::size_t>(end_ - p_); }

  // The first error wins. Returning false lets a caller record the problem and leave in one
  // statement.
  bool Fail(WireError e) {
    if (error_ == WireError::kNone) error_ = e;
    return false;
  }

  bool Byte(std::uint8_t& v) {
    if (p_ == end_) return Fail(WireError::kTruncated);
    v = *p_++;
    return true;
  }

  bool Varint(std::uint32_t& v) {
    v = 0;
    // Allows at most five bytes, at shifts 0, 7, 14, 21 and 28.
    for (int shift = 0; shift < 35; shift += 7) {
      std::uint8_t b;
      if (!Byte(b)) return false;
      // The fifth byte has room for bits 28 to 31 only. Anything above 0x0F would overflow 32 bits
      // or announce a sixth byte.
      if (shift == 28 && b > 0x0F) return Fail(WireError::kBadLength);
      v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
      // 80 00 would mean 0, which 00 already encodes, so it is refused and each number keeps a
      // single encoding.
      if ((b & 0x80) == 0) {
        // A final zero group after the first byte means the length was padded.
        if (b == 0 && shift != 0) return Fail(WireError::kBadLength);
        return true;
      }
    }
    return Fail(WireError::kBadLength);
  }

  // How many of n items of type T to allocate up front: what every real table and array fits
  // in, or else no more than the bytes left could hold, so a forged count costs a small fixed
  // amount or no more memory than the input itself; the rest grows as items arrive.
  static constexpr std::size_t kAlwaysAffordable = 32;
  // For a 32-byte T with 1000 bytes left, 1000 / 32 is 31, so the floor of 32 applies: a count of
  // 500 reserves 32 items and a count of 10 reserves 10.
  template <class T>
  std::size_t Affordable(std::uint32_t n) const {
    return std::min<std::size_t>(n, std::max(kAlwaysAffordable, Left() / sizeof(T)));
  }

  // A count or length of items that each take at least one byte.
  bool Count(std::uint32_t& n) {
    if (!Varint(n)) return false;
    // Compared after the prefix itself is consumed. Callers rely on this check when they read or
    // skip n bytes from p_.
    if (n > Left()) return Fail(WireError::kLengthOverrun);
    return true;
  }

  template <class T>
  bool Fixed(T& v) {
    using U = std::make_unsigned_t<
        std::conditional_t<std::is_floating_point_v<T>,
                           std::conditional_t<sizeof(T) == 4, std::int32_t, std::int64_t>, T>>;
    // Checked once for the full width, so the loop can index p_ directly and a failure consumes
    // nothing.
    if (Left() < sizeof(U)) return Fail(WireError::kTruncated);
    U u = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i)
      u |= static_cast<U>(static_cast<U>(p_[i]) << (8 * i));
    p_ += sizeof(U);
    v = std::bit_cast<T>(u);
    return true;
  }

  bool Bool(bool& v) {
    std::uint8_t b;
    if (!Byte(b)) return false;
    if (b > 1) return Fail(WireError::kBadBool);
    v = b == 1;
    return true;
  }

  bool Text(std::string& s) {
    std::uint32_t n;
    if (!Count(n)) return false;
    // Count has already shown that n bytes are there, so the scan stays inside the buffer.
    if (!IsUtf8(p_, n)) return Fail(WireError::kBadText);
    s.assign(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return true;
  }

  bool Table(ParameterTable& table, int depth) {
    // The limit bounds the recursion and so the stack used: the outermost table is depth 1, an
    // eighth level is accepted and a ninth is refused.
    if (depth > WireCodec::kMaxDepth) return Fail(WireError::kTooDeep);
    std::uint32_t n;
    if (!Varint(n)) return false;
    // Every entry takes at least a key, a tag and one byte; at most 256 keys exist.
    if (n > 256 || n > Left() / 3) return Fail(WireError::kLengthOverrun);
    table.Reserve(Affordable<ParameterTable::Entry>(n));
    // An int rather than a byte, so that -1 lies below the valid first key 0.
    int last = -1;
    for (std::uint32_t i = 0; i < n; ++i) {
      std::uint8_t key, tag;
      if (!Byte(key) || !Byte(tag)) return false;
      // Besides refusing duplicates, this guarantees that Emplace takes its append path, so it
      // must come before Value.
      if (key <= last) return Fail(WireError::kKeyOrder);
      last = key;
      if (!Value(tag, key, table, depth)) return false;
    }
    return true;
  }

 private:
  // Reads into a local first, so a truncated number adds no entry.
  template <class T>
  bool AddFixed(ParameterTable::Key key, ParameterTable& table) {
    T v;
    if (!Fixed(v)) return false;
    table.Emplace<T>(key, v);
    return true;
  }

  // Keys ascend, so every value is appended and built in place.
  bool Value(std::uint8_t tag, ParameterTable::Key key, ParameterTable& table, int depth) {
    switch (tag) {
      case kByte: {
        std::uint8_t v;
        if (!Byte(v)) return false;
        table.Emplace<std::uint8_t>(key, v);
        return true;
      }
      case kBool: {
        bool v;
        if (!Bool(v)) return false;
        table.Emplace<bool>(key, v);
        return true;
      }
      case kInt32:
        return AddFixed<std::int32_t>(key, table);
      case kString:
        // The empty string enters the table first and is filled there, which avoids a copy. If
        // Text fails, the entry remains, but the decode functions drop the whole table.
        return Text(table.Emplace<std::string>(key));
      case kBytes: {
        std::uint32_t n;
        if (!Count(n)) return false;
        table.Emplace<std::vector<std::uint8_t>>(key, p_, p_ + n);
        p_ += n;
        return true;
      }
      case kBools: {
        std::uint32_t n;
        if (!Count(n)) return false;
        // One flag takes one input byte, so a count accepted by Count cannot make this allocation
        // outgrow the input.
        auto& v = table.Emplace<std::vector<bool>>(key, n);
        for (std::uint32_t i = 0; i < n; ++i) {
          bool b;
          if (!Bool(b)) return false;
          v[i] = b;
        }
        return true;
      }
      case kStrings: {
        std::uint32_t n;
        if (!Count(n)) return false;
        auto& v = table.Emplace<std::vector<std::string>>(key);
        // Count alone is not enough here: an empty string takes one byte of input but a whole
        // std::string in memory.
        v.reserve(Affordable<std::string>(n));
        for (std::uint32_t i = 0; i < n; ++i) {
          if (!Text(v.emplace_back())) return false;
        }
        return true;
      }
      case kTable:
        // Decodes straight into the boxed table already stored under key, one level deeper.
        return Table(table.Emplace<NestedTable>(key).get(), depth + 1);
      case kInt16:
        return AddFixed<std::int16_t>(key, table);
      case kInt64:
        return AddFixed<std::int64_t>(key, table);
      case kUInt32:
        return AddFixed<std::uint32_t>(key, table);
      case kFloat:
        return AddFixed<float>(key, table);
      case kDouble:
        return AddFixed<double>(key, table);
      default:
        return Fail(WireError::kUnknownTag);
    }
  }

  const std::uint8_t* p_;
  const std::uint8_t* end_;
  WireError error_ = WireError::kNone;
};

}  // namespace

void WireCodec::AppendTable(const ParameterTable& table, std::vector<std::uint8_t>& out) {
  Append(table, nullptr, out);
}

void WireCodec::AppendMessage(std::uint8_t code, const ParameterTable& table,
                              std::vector<std::uint8_t>& out) {
  Append(table, &code, out);
}

std::vector<std::uint8_t> WireCodec::EncodeTable(const ParameterTable& table) {
  std::vector<std::uint8_t> out;
  AppendTable(table, out);
  return out;
}

std::vector<std::uint8_t> WireCodec::EncodeMessage(std::uint8_t code, const ParameterTable& table) {
  std::vector<std::uint8_t> out;
  AppendMessage(code, table, out);
  return out;
}

WireResult<ParameterTable> WireCodec::DecodeTable(std::span<const std::uint8_t> bytes) {
  // Oversized input is refused before any of it is parsed, with the same error as a badly encoded
  // length.
  if (bytes.size() > kMaxMessageSize) return WireError::kBadLength;
  Reader r(bytes);
  ParameterTable table;
  if (!r.Table(table, 1)) return r.error();
  // A valid table followed by even one more byte is an error, so callers cannot pass a buffer
  // holding several tables.
  if (!r.AtEnd()) return WireError::kTrailingBytes;
  return table;
}

WireResult<WireMessage> WireCodec::DecodeMessage(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxMessageSize) return WireError::kBadLength;
  Reader r(bytes);
  WireMessage msg;
  // An empty buffer fails here as truncated.
  if (!r.Byte(msg.code)) return r.error();
  if (!r.Table(msg.params, 1)) return r.error();
  if (!r.AtEnd()) return WireError::kTrailingBytes;
  return msg;
}

}  // namespace mj

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "wire/ParameterTable.h"
#include "wire/WireResult.h"

namespace mj {

// An operation or event: its code and its parameters.
struct WireMessage {
  std::uint8_t code = 0;
  ParameterTable params;
  bool operator==(const WireMessage&) const = default;
};

// The binary form of operations and events.
//
//   message := code:u8 table
//   table   := count:varint (key:u8 tag:u8 payload){count}     keys strictly ascending
//   varint  := unsigned LEB128, at most 32 bits, minimally encoded
//   payload by tag:
//     1 byte u8 | 2 bool u8 (0/1) | 3 int32 LE | 4 string varint-length UTF-8
//     5 byte array varint-length bytes | 6 bool array varint-count u8 (0/1) each
//     7 string array varint-count strings | 8 table (nested, at most kMaxDepth levels)
//     9 int16 LE | 10 int64 LE | 11 uint32 LE | 12 float LE | 13 double LE
//
// Decoding checks every length against the bytes left before it allocates, so a claimed
// length never sizes an allocation beyond the input.
class WireCodec {
 public:
  static constexpr int kMaxDepth = 8;  // the outermost table is depth 1
  static constexpr std::size_t kMaxMessageSize = 256 * 1024;

  static void AppendTable(const ParameterTable& table, std::vector<std::uint8_t>& out);
  static void AppendMessage(std::uint8_t code, const ParameterTable& table,
                            std::vector<std::uint8_t>& out);
  static std::vector<std::uint8_t> EncodeTable(const ParameterTable& table);
  static std::vector<std::uint8_t> EncodeMessage(std::uint8_t code, const ParameterTable& table);

  // The whole buffer must be exactly one table / one message.
  static WireResult<ParameterTable> DecodeTable(std::span<const std::uint8_t> bytes);
  static WireResult<WireMessage> DecodeMessage(std::span<const std::uint8_t> bytes);
};

}  // namespace mj

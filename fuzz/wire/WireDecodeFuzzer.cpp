// Arbitrary bytes into the message decoder. Whatever decodes must encode back to the same
// bytes (the format is canonical) and decode again to a message with the same bytes (compared
// as bytes, since a NaN float is not equal to itself).
#include <cstdlib>

#include "wire/WireCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  const auto decoded = mj::WireCodec::DecodeMessage(input);
  if (!decoded.ok()) return 0;
  const std::vector<std::uint8_t> again =
      mj::WireCodec::EncodeMessage(decoded->code, decoded->params);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  const auto twice = mj::WireCodec::DecodeMessage(again);
  if (!twice.ok() || mj::WireCodec::EncodeMessage(twice->code, twice->params) != again)
    std::abort();
  return 0;
}

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mj {

// A parsed JSON document from the web host, or one value inside it, read without exceptions:
// members by name, integers as 32-bit integers, texts as strings, arrays as their elements in
// order. Copies share the parsed value.
class WebDocument {
 public:
  // Nothing when text is not JSON.
  static std::optional<WebDocument> Parse(std::string_view text);

  // A member of this object: nothing when this is not an object, the member is absent or of
  // another type, or an integer does not fit 32 bits.
  std::optional<std::int32_t> ReadInt32(std::string_view name) const;
  std::optional<std::string> ReadString(std::string_view name) const;
  std::optional<std::vector<WebDocument>> ReadArray(std::string_view name) const;

 private:
  struct Value;
  explicit WebDocument(std::shared_ptr<const Value> value);

  std::shared_ptr<const Value> value_;
};

}  // namespace mj

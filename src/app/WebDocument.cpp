/*
 * Hides the nlohmann JSON type behind an opaque Value, so that users of the header need not
 * include the library. Parse builds the root document; the Read methods look a member up through
 * FindMember and check its type before converting it, so that no conversion is tried on a value of
 * the wrong kind.
 */
#include "app/WebDocument.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

namespace mj {

struct WebDocument::Value {
  nlohmann::json json;
};

namespace {

const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

WebDocument::WebDocument(std::shared_ptr<const Value> value) : value_(std::move(value)) {}

std::optional<WebDocument> WebDocument::Parse(std::string_view text) {
  // The last argument turns parse exceptions off, so a failure comes back as a discarded value
  // instead.
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) return std::nullopt;
  return WebDocument(std::make_shared<const Value>(Value{std::move(json)}));
}

std::optional<std::int32_t> WebDocument::ReadInt32(std::string_view name) const {
  const nlohmann::json* m = FindMember(value_->json, name);
  if (m == nullptr || !m->is_number_integer()) return std::nullopt;
  // The parser holds non-negative integers as unsigned, so they are range-checked in that type:
  // 2147483647 is returned, 2147483648 gives nothing. Negative ones take the signed path below.
  if (m->is_number_unsigned()) {
    const auto v = m->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int32_t>(v);
  }
  const auto v = m->get<std::int64_t>();
  if (v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(v);
}

std::optional<std::string> WebDocument::ReadString(std::string_view name) const {
  const nlohmann::json* m = FindMember(value_->json, name);
  if (m == nullptr || !m->is_string()) return std::nullopt;
  return m->get<std::string>();
}

std::optional<std::vector<WebDocument>> WebDocument::ReadArray(std::string_view name) const {
  const nlohmann::json* m = FindMember(value_->json, name);
  if (m == nullptr || !m->is_array()) return std::nullopt;
  // The documents are a few kB, so each element keeps a copy of its own value.
  std::vector<WebDocument> elements;
  elements.reserve(m->size());
  for (const nlohmann::json& e : *m)
    elements.push_back(WebDocument(std::make_shared<const Value>(Value{e})));
  return elements;
}

}  // namespace mj

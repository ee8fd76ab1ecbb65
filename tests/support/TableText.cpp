/*
 * Turns parameter tables into text for test failure messages and names the first place where two
 * of them differ. FirstDifference() walks both tables key by key and passes shared keys to
 * Difference(), which goes down into nested tables and into byte and bool arrays. An empty string
 * means "equal" at every level, so the first text that is not empty travels straight back up as
 * the answer. The messages show values through Print(), whose type tags keep equal numbers of
 * different types apart. ClassName() stands apart and shortens a mangled type name.
 */
#include "support/TableText.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <type_traits>
#include <variant>
#include <vector>

namespace mj::test {
namespace {

// Gives "5:i16" for a 16-bit 5. Floating values get the stream's default of six significant
// digits.
template <class T>
std::string Tagged(T value, const char* tag) {
  std::ostringstream out;
  out << value << ':' << tag;
  return out.str();
}

// Gives "bytes[1 2 3]", or "bytes[]" when empty. What `each` returns need only be appendable to a
// string.
template <class T, class Each>
std::string List(const char* name, const std::vector<T>& values, Each each) {
  std::string out = std::string(name) + "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ' ';
    out += each(values[i]);
  }
  return out + "]";
}

// Declared ahead because it and TableDifference() call each other.
std::string Difference(const std::string& path, const ParameterValue& expected,
                       const ParameterValue& received);

// Walks both tables in step, which relies on their iterating in ascending key order. With {0: 2,
// 1: 7} expected and {0: 2, 2: 7} received, key 0 matches, then 1 < 2 gives "key 1: expected 7,
// received nothing".
std::string TableDifference(const std::string& prefix, const ParameterTable& expected,
                            const ParameterTable& received) {
  auto e = expected.begin();
  auto r = received.begin();
  while (e != expected.end() || r != received.end()) {
    // The end checks come first, so neither iterator is read past its table.
    if (r == received.end() || (e != expected.end() && e->first < r->first)) {
      return "key " + prefix + std::to_string(e->first) + ": expected " +
             TableText::Print(e->second) + ", received nothing";
    }
    // `r` is valid here, because the branch above has returned if the received table had run out.
    if (e == expected.end() || r->first < e->first) {
      return "key " + prefix + std::to_string(r->first) + ": expected nothing, received " +
             TableText::Print(r->second);
    }
    // The prefix grows on the way down: key 3 inside the table under key 1 is reported as "key
    // 1.3".
    std::string found = Difference(prefix + std::to_string(e->first), e->second, r->second);
    if (!found.empty()) return found;
    ++e;
    ++r;
  }
  return {};
}

template <class T>
std::string ArrayDifference(const std::string& path, const std::vector<T>& expected,
                            const std::vector<T>& received) {
  // Elements are compared before lengths. [1 2] against [1 5 6] under key 1 reports "key 1[1]:
  // expected 2, received 5"; [1 2 3] against [1 2] has no differing element and reports 3 elements
  // against 2.
  const std::size_t common = std::min(expected.size(), received.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (expected[i] != received[i]) {
      return "key " + path + "[" + std::to_string(i) + "]: expected " +
             TableText::Print(ParameterValue(static_cast<T>(expected[i]))) + ", received " +
             TableText::Print(ParameterValue(static_cast<T>(received[i])));
    }
  }
  if (expected.size() != received.size()) {
    return "key " + path + ": expected " + std::to_string(expected.size()) +
           " elements, received " + std::to_string(received.size());
  }
  return {};
}

std::string Difference(const std::string& path, const ParameterValue& expected,
                       const ParameterValue& received) {
  if (expected == received) return {};
  // Equal indexes mean both values hold the same type, which is what lets std::get below succeed
  // without a check of its own.
  if (expected.index() == received.index()) {
    if (const auto* e = std::get_if<NestedTable>(&expected)) {
      return TableDifference(path + ".", e->get(), std::get<NestedTable>(received).get());
    }
    if (const auto* e = std::get_if<std::vector<std::uint8_t>>(&expected)) {
      return ArrayDifference(path, *e, std::get<std::vector<std::uint8_t>>(received));
    }
    if (const auto* e = std::get_if<std::vector<bool>>(&expected)) {
      return ArrayDifference(path, *e, std::get<std::vector<bool>>(received));
    }
  }
  // Reached by values of different types, by single values and by string arrays, which are printed
  // whole. A 5 of the wrong width reads "expected 5:i32, received 5:i16".
  return "key " + path + ": expected " + TableText::Print(expected) + ", received " +
         TableText::Print(received);
}

}  // namespace

std::string TableText::Print(const ParameterTable& table) {
  std::string out = "{";
  bool first = true;
  for (const auto& [key, value] : table) {
    if (!first) out += ", ";
    first = false;
    out += std::to_string(key) + ": " + Print(value);
  }
  return out + "}";
}

std::string TableText::Print(const ParameterValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::uint8_t>) {
          // Bytes carry no tag. A stream would write one as a character, so to_string is used.
          return std::to_string(v);
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          return Tagged(v, "i32");
        } else if constexpr (std::is_same_v<T, std::string>) {
          return "\"" + v + "\"";
        } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
          return List("bytes", v, [](std::uint8_t b) { return std::to_string(b); });
        } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
          return List("bools", v, [](bool b) { return b ? "1" : "0"; });
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
          return List("strings", v, [](const std::string& s) { return "\"" + s + "\""; });
        } else if constexpr (std::is_same_v<T, NestedTable>) {
          // Goes back to the table overload, so nesting of any depth is printed.
          return Print(v.get());
        } else if constexpr (std::is_same_v<T, std::int16_t>) {
          return Tagged(v, "i16");
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return Tagged(v, "i64");
        } else if constexpr (std::is_same_v<T, std::uint32_t>) {
          return Tagged(v, "u32");
        } else if constexpr (std::is_same_v<T, float>) {
          return Tagged(v, "f32");
        } else {
          // A type added to ParameterValue without a branch above stops the build here instead of
          // being printed as a double.
          static_assert(std::is_same_v<T, double>);
          return Tagged(v, "f64");
        }
      },
      value);
}

std::string TableText::FirstDifference(const ParameterTable& expected,
                                       const ParameterTable& received) {
  return TableDifference("", expected, received);
}

std::string TableText::ClassName(const char* mangled) {
  int status = 0;
  // The demangler allocates its result with malloc, so it must be released with free, not delete.
  std::unique_ptr<char, void (*)(void*)> plain(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  // When demangling fails, the mangled name itself is used.
  const std::string name = status == 0 && plain ? plain.get() : mangled;
  // Keeps what follows the last "::", so "N2mj5TableE" becomes "mj::Table" and then "Table".
  const std::size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace mj::test

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace mj {

class ParameterTable;

// Copyable owning box, so that a table can hold a nested table by value.
class NestedTable {
 public:
  NestedTable();
  NestedTable(ParameterTable table);  // NOLINT(google-explicit-constructor)
  NestedTable(const NestedTable& other);
  NestedTable(NestedTable&&) noexcept = default;
  NestedTable& operator=(const NestedTable& other);
  NestedTable& operator=(NestedTable&&) noexcept = default;
  ~NestedTable();

  const ParameterTable& get() const { return *table_; }
  ParameterTable& get() { return *table_; }
  bool operator==(const NestedTable& other) const;

 private:
  std::unique_ptr<ParameterTable> table_;
};

// The values a table may hold. The first eight are what the game speaks; the rest exist so that
// a peer can send a wrongly typed value and have it refused rather than converted.
using ParameterValue =
    std::variant<std::uint8_t, bool, std::int32_t, std::string, std::vector<std::uint8_t>,
                 std::vector<bool>, std::vector<std::string>, NestedTable, std::int16_t,
                 std::int64_t, std::uint32_t, float, double>;

// Byte-keyed table of typed values, kept sorted by key. Getters never convert: a 32-bit
// integer 5 is not a byte 5, and asking for the wrong type gives nothing.
class ParameterTable {
 public:
  using Key = std::uint8_t;
  using Entry = std::pair<Key, ParameterValue>;

  ParameterTable() = default;
  ParameterTable(std::initializer_list<Entry> entries);

  // Inserts or replaces.
  void Set(Key key, ParameterValue value);
  // Builds a T in place under key. Cheapest when keys come in ascending order, as they do
  // from the decoder; otherwise it replaces or inserts like Set.
  template <class T, class... Args>
  T& Emplace(Key key, Args&&... args) {
    if (entries_.empty() || entries_.back().first < key) {
      Entry& e = entries_.emplace_back(
          std::piecewise_construct, std::forward_as_tuple(key),
          std::forward_as_tuple(std::in_place_type<T>, std::forward<Args>(args)...));
      return *std::get_if<T>(&e.second);
    }
    Set(key, ParameterValue(std::in_place_type<T>, std::forward<Args>(args)...));
    return *std::get_if<T>(const_cast<ParameterValue*>(Value(key)));
  }
  bool Erase(Key key);
  void Clear() { entries_.clear(); }
  void Reserve(std::size_t n) { entries_.reserve(n); }

  bool Contains(Key key) const { return Value(key) != nullptr; }
  const ParameterValue* Value(Key key) const;

  // Pointer to the value when the key holds exactly a T, else null. No copy.
  template <class T>
  const T* Find(Key key) const {
    const ParameterValue* v = Value(key);
    if (v == nullptr) return nullptr;
    if constexpr (std::is_same_v<T, ParameterTable>) {
      const auto* nested = std::get_if<NestedTable>(v);
      return nested != nullptr ? &nested->get() : nullptr;
    } else {
      return std::get_if<T>(v);
    }
  }

  // Copy of the value when the key holds exactly a T, else empty.
  template <class T>
  std::optional<T> Get(Key key) const {
    const T* p = Find<T>(key);
    if (p == nullptr) return std::nullopt;
    return *p;
  }

  std::optional<std::uint8_t> GetByte(Key key) const { return Get<std::uint8_t>(key); }
  std::optional<bool> GetBool(Key key) const { return Get<bool>(key); }
  std::optional<std::int32_t> GetInt(Key key) const { return Get<std::int32_t>(key); }
  std::optional<std::string> GetString(Key key) const { return Get<std::string>(key); }
  std::optional<std::vector<std::uint8_t>> GetBytes(Key key) const {
    return Get<std::vector<std::uint8_t>>(key);
  }
  std::optional<std::vector<bool>> GetBools(Key key) const { return Get<std::vector<bool>>(key); }
  std::optional<std::vector<std::string>> GetStrings(Key key) const {
    return Get<std::vector<std::string>>(key);
  }
  std::optional<ParameterTable> GetTable(Key key) const { return Get<ParameterTable>(key); }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // Entries in ascending key order.
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

  bool operator==(const ParameterTable& other) const { return entries_ == other.entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace mj

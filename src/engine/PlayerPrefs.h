#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace mj {

// Stored preferences: integers, floats and strings under string keys, kept in one file of the
// data directory. Changes are written at the end of the frame (through a temporary file renamed
// over the old one), when the app pauses, and when the world ends. A missing or malformed file
// gives empty preferences. Without a file path the preferences live in memory only.
class PlayerPrefs {
 public:
  explicit PlayerPrefs(std::filesystem::path file = {});
  PlayerPrefs(const PlayerPrefs&) = delete;
  PlayerPrefs& operator=(const PlayerPrefs&) = delete;
  ~PlayerPrefs();

  // A getter returns the default when the key is missing or holds another type.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the file now when something changed; false when the write failed (the values stay
  // in memory and are tried again at the next save).
  bool Save();
  bool dirty() const { return dirty_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  using Value = std::variant<int, float, std::string>;
  void Load();
  void Set(std::string_view key, Value v);

  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
};

}  // namespace mj

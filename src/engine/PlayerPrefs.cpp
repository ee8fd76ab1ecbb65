/*
 * Keeps typed values in a map in memory and mirrors them to a JSON file with one section per type.
 * The constructor loads the file once; after that getters and setters touch only the map. Setters
 * and deletions raise the dirty flag when they really change something, and Save writes the whole
 * map only while that flag is up. The destructor saves as well.
 */
#include "engine/PlayerPrefs.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/Debug.h"

namespace mj {

// The file: {"int": {key: n}, "float": {key: x}, "string": {key: "s"}}.
namespace {
constexpr const char* kInt = "int";
constexpr const char* kFloat = "float";
constexpr const char* kString = "string";
}  // namespace

PlayerPrefs::PlayerPrefs(std::filesystem::path file) : file_(std::move(file)) { Load(); }

PlayerPrefs::~PlayerPrefs() { Save(); }

void PlayerPrefs::Load() {
  if (file_.empty()) {
    return;
  }
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    return;  // first start
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, a syntax error gives a discarded value, which the next test
  // catches.
  const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    Debug::Log("PlayerPrefs: the stored preferences are unreadable; starting empty");
    return;
  }
  if (auto it = doc.find(kInt); it != doc.end() && it->is_object()) {
    for (const auto& [key, v] : it->items()) {
      // The number is read as 64 bits first, so 3000000000 is seen to exceed the range of int and
      // is skipped instead of being narrowed.
      if (v.is_number_integer() && v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
          v.get<std::int64_t>() <= std::numeric_limits<int>::max()) {
        values_[key] = static_cast<int>(v.get<std::int64_t>());
      }
    }
  }
  // Sections load in the order int, float, string, so a key present in several keeps the last one
  // read.
  if (auto it = doc.find(kFloat); it != doc.end() && it->is_object()) {
    for (const auto& [key, v] : it->items()) {
      if (v.is_number()) {
        values_[key] = static_cast<float>(v.get<double>());
      }
    }
  }
  if (auto it = doc.find(kString); it != doc.end() && it->is_object()) {
    for (const auto& [key, v] : it->items()) {
      if (v.is_string()) {
        values_[key] = v.get<std::string>();
      }
    }
  }
}

bool PlayerPrefs::Save() {
  if (!dirty_) {
    return true;
  }
  if (file_.empty()) {
    dirty_ = false;
    return true;
  }
  nlohmann::json doc = {{kInt, nlohmann::json::object()},
                        {kFloat, nlohmann::json::object()},
                        {kString, nlohmann::json::object()}};
  for (const auto& [key, v] : values_) {
    if (const int* i = std::get_if<int>(&v)) {
      doc[kInt][key] = *i;
    } else if (const float* f = std::get_if<float>(&v)) {
      // JSON has no infinity or NaN, so the file gets 0 while the value in memory stays as it was.
      doc[kFloat][key] = std::isfinite(*f) ? static_cast<double>(*f) : 0.0;
    } else {
      doc[kString][key] = std::get<std::string>(v);
    }
  }
  // Invalid UTF-8 in a string is replaced rather than failing the whole save.
  const std::string text = doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);

  std::error_code ec;
  if (file_.has_parent_path()) {
    // The error code is not tested here: if the directory is missing, opening the temporary file
    // fails and is handled below.
    std::filesystem::create_directories(file_.parent_path(), ec);
  }
  std::filesystem::path tmp = file_;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing pushes buffered bytes out now, so that a failed write shows in the stream state
    // tested next.
    out.flush();
    if (!out) {
      Debug::Log("PlayerPrefs: could not write the preferences");
      // The file is closed before removal because some platforms refuse to delete an open file.
      out.close();
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  // The old file stays untouched up to this point, so a failed write loses nothing already stored.
  // The stream's scope has ended, so the temporary file is closed before it is renamed.
  std::filesystem::rename(tmp, file_, ec);
  if (ec) {
    Debug::Log("PlayerPrefs: could not replace the preferences file");
    std::filesystem::remove(tmp, ec);
    return false;
  }
  dirty_ = false;
  return true;
}

void PlayerPrefs::Set(std::string_view key, Value v) {
  auto it = values_.find(key);
  // Variant equality compares the type too: setting the float 1 over the integer 1 counts as a
  // change and switches the stored type, while setting the same integer again leaves the dirty
  // flag alone.
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(v));
  } else if (it->second == v) {
    return;
  } else {
    it->second = std::move(v);
  }
  dirty_ = true;
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    return defaultValue;
  }
  const int* v = std::get_if<int>(&it->second);
  return v != nullptr ? *v : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    return defaultValue;
  }
  const float* v = std::get_if<float>(&it->second);
  return v != nullptr ? *v : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    return std::string(defaultValue);
  }
  const std::string* v = std::get_if<std::string>(&it->second);
  return v != nullptr ? *v : std::string(defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, int value) { Set(key, value); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { Set(key, value); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  Set(key, std::string(value));
}

bool PlayerPrefs::HasKey(std::string_view key) const { return values_.contains(key); }

void PlayerPrefs::DeleteKey(std::string_view key) {
  const auto it = values_.find(key);
  if (it != values_.end()) {
    values_.erase(it);
    dirty_ = true;
  }
}

void PlayerPrefs::DeleteAll() {
  if (!values_.empty()) {
    values_.clear();
    dirty_ = true;
  }
}

}  // namespace mj

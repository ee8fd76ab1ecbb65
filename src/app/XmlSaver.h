#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/DeviceAccount.h"
#include "app/GameData.h"
#include "app/LogSink.h"

namespace mj {

// Serialiser and file codec of the two record files. A file is the version as ten decimal
// digits followed by Base64 (no line breaks) of AES-256-ECB with PKCS#7 padding over the UTF-8
// XML text of the record. Existing files must stay readable, so the format is fixed.
class XmlSaver {
 public:
  // Without a key every encryption and decryption fails (with a log line).
  XmlSaver() = default;
  // cipherKey: the 32 bytes of the AES-256 key, from the settings.
  explicit XmlSaver(std::string cipherKey, LogSink log = {});

  // XML text of a record: byte-order mark, declaration, root with the xsi and xsd namespace
  // declarations, one element per field in order, no line breaks. A carriage return in a value
  // is written as "&#13;" so that it reads back as itself.
  std::string SerializeObject(const GameData& record) const;
  std::string SerializeObject(const DeviceAccount& record) const;

  // The inverse. Fields without an element keep their defaults; a text that is not XML, has
  // another root or holds a malformed number gives nothing and one log line.
  // Instantiated for GameData and DeviceAccount.
  template <class Record>
  std::optional<Record> DeserializeObject(std::string_view xml) const;

  // Encrypts thisData and replaces the file with the version and the text. The new content
  // goes to a temporary file beside it, is flushed and renamed over the old one, so a failure
  // at any point leaves the old file whole. False (and a log line) on failure.
  bool CreateXML(const std::filesystem::path& fileName, std::string_view thisData,
                 std::int32_t ver) const;

  // Skips the ten version characters (whatever they hold; ver is not compared) and decrypts
  // the rest. Nothing when the file cannot be read or does not decrypt.
  std::optional<std::string> LoadXML(const std::filesystem::path& fileName, std::int32_t ver) const;

  static bool hasFile(const std::filesystem::path& fileName);

  // Base64 of AES-256-ECB-PKCS#7 over the bytes of toE. Nothing when the key is unusable.
  std::optional<std::string> Encrypt(std::string_view toE) const;
  // The inverse; nothing (and a log line) on bad Base64, a wrong key or padding, or bytes
  // that are not UTF-8. ASCII white space in the text is ignored.
  std::optional<std::string> Decrypt(std::string_view toD) const;

  // Plain conversions; neither adds nor removes a byte-order mark. The second refuses bytes
  // that are not well-formed UTF-8.
  static std::vector<std::uint8_t> StringToUTF8ByteArray(std::string_view text);
  static std::optional<std::string> UTF8ByteArrayToString(std::span<const std::uint8_t> bytes);

 private:
  void Log(std::string_view line) const;

  std::string key_;
  LogSink log_;
};

}  // namespace mj

/*
 * Turns the two player records into XML text and back, and keeps such text in encrypted files.
 * Saving takes SerializeObject and then CreateXML, which encrypts the text, encodes it as Base64,
 * puts a ten-digit version in front and replaces the file through a temporary one. Loading takes
 * LoadXML, which drops the version digits and decrypts, and then DeserializeObject. The caller
 * carries the text between these calls, and a file must be read with the key it was written with.
 * Failures on both paths are logged and come back as false or an empty optional.
 */
#include "app/XmlSaver.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <pugixml.hpp>
#include <system_error>
#include <type_traits>
#include <utility>

#include "core/Result.h"

namespace mj {
namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kVersionDigits = 10;
constexpr const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kXsd = "http://www.w3.org/2001/XMLSchema";

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// AES-256-ECB with PKCS#7 padding (OpenSSL's default padding) in either direction.
Result<std::string> RunCipher(const std::string& key, std::string_view in, bool encrypt) {
  if (key.size() != kKeySize) {
    return Error("the file cipher key is not 32 bytes long");
  }
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) {
    return Error("no cipher context");
  }
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, k, nullptr, encrypt ? 1 : 0) != 1) {
    return Error("cipher set-up failed");
  }
  if (in.size() > static_cast<std::size_t>(INT32_MAX) - 32) {
    return Error("text too long");
  }
  // Padding adds 1 to 16 bytes, so one extra block is enough room: 20 bytes encrypt to 32, and 32
  // bytes to 48.
  std::string out(in.size() + 16, '\0');
  int n1 = 0;
  int n2 = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  // The final call writes the padded last block when encrypting, and checks and strips the padding
  // when decrypting, which is where a wrong key usually shows. Its output follows the n1 bytes
  // already written.
  if (EVP_CipherUpdate(ctx.get(), o, &n1, reinterpret_cast<const unsigned char*>(in.data()),
                       static_cast<int>(in.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), o + n1, &n2) != 1) {
    return Error(encrypt ? "encryption failed"
                         : "bad length or padding (wrong key or altered text)");
  }
  out.resize(static_cast<std::size_t>(n1) + static_cast<std::size_t>(n2));
  return out;
}

std::string Base64Encode(std::string_view bytes) {
  // Each group of up to 3 bytes becomes 4 characters, and one more holds the NUL that
  // EVP_EncodeBlock appends and the resize drops: 32 bytes need 45 and return 44.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

// Standard alphabet with "=" padding. OpenSSL's block decoder is lax about padding, so the
// shape is checked here first.
Result<std::string> Base64Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    clean.push_back(c);
  }
  if (clean.size() % 4 != 0) {
    return Error("Base64 text has a length that is not a multiple of 4");
  }
  std::size_t pad = 0;
  while (pad < 2 && pad < clean.size() && clean[clean.size() - 1 - pad] == '=') ++pad;
  // At most two trailing equals signs count as padding, so a third one, or one in the middle,
  // fails this test.
  for (std::size_t i = 0; i + pad < clean.size(); ++i) {
    if (!IsBase64Char(clean[i])) {
      return Error("Base64 text holds a character outside the alphabet");
    }
  }
  std::string out(clean.size() / 4 * 3 + 1, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(clean.data()),
                                static_cast<int>(clean.size()));
  // The decoder counts padding as zero bytes, so the padding has to come off its result: "QQ=="
  // decodes to 3 bytes, of which 1 is kept.
  if (n < 0 || static_cast<std::size_t>(n) < pad) {
    return Error("Base64 text does not decode");
  }
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

// Takes one sequence at a time: the lead byte gives the length and the first bits, each
// continuation byte adds six more, and the finished code point is range-checked. Empty input
// passes.
bool IsUtf8(std::span<const std::uint8_t> s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::uint8_t c = s[i];
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1Fu;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0Fu;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07u;
    } else {
      return false;
    }
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3Fu);
    }
    // Smallest code point for each sequence length, indexed by that length, to refuse overlong
    // forms: C0 80 decodes to 0, below the 0x80 that two bytes require. Surrogates and values
    // above 0x10FFFF are refused too.
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, size_t size) override {
    out_.append(static_cast<const char*>(data), size);
  }

 private:
  std::string& out_;
};

pugi::xml_node StartDocument(pugi::xml_document& doc, const char* root_name) {
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  pugi::xml_node root = doc.append_child(root_name);
  root.append_attribute("xmlns:xsi") = kXsi;
  root.append_attribute("xmlns:xsd") = kXsd;
  return root;
}

void AddField(pugi::xml_node root, const char* name, const std::string& value) {
  pugi::xml_node n = root.append_child(name);
  // No text node for an empty value, so that it is written as an empty element.
  if (!value.empty()) n.text().set(value.c_str());
}

std::string Finish(const pugi::xml_document& doc) {
  std::string out;
  StringWriter w(out);
  // Raw format adds no indentation or line breaks, and the byte order mark becomes the first three
  // bytes of the returned text.
  doc.save(w, "", pugi::format_raw | pugi::format_write_bom, pugi::encoding_utf8);
  // Existing files write an empty element as "<name />"; raw output gives "<name/>". Text
  // escapes '>' and the only attributes are the fixed namespace URIs, so every "/>" here
  // closes an empty element.
  // A reader turns a raw carriage return into a line feed, so one in a value is written as a
  // character reference; the markup itself holds none.
  std::string spaced;
  spaced.reserve(out.size() + 8);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r') {
      spaced.append("&#13;");
      continue;
    }
    if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '>') spaced.push_back(' ');
    spaced.push_back(out[i]);
  }
  return spaced;
}

std::string_view TrimXmlSpace(std::string_view s) {
  constexpr std::string_view ws = " \t\r\n";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

// Accepts a whole decimal number with XML white space around it and a leading plus, which
// from_chars itself would refuse: " +7 " gives 7. Use the output only after true, since "7x" fails
// but has already stored 7.
template <class Int>
bool ParseInt(std::string_view text, Int* out) {
  std::string_view s = TrimXmlSpace(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  if constexpr (std::is_unsigned_v<Int>) {
    if (s.front() == '-') return false;
  }
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && ptr == s.data() + s.size();
}

// Text of the first child element of that name, or nothing when there is no such element.
std::optional<std::string> FieldText(pugi::xml_node root, const char* name) {
  pugi::xml_node n = root.child(name);
  if (!n) return std::nullopt;
  return std::string(n.text().get());
}

// Ties a record type to its root element name, which must equal the literal its SerializeObject
// writes, or saved records would be refused on loading.
template <class Record>
struct RecordName;
template <>
struct RecordName<GameData> {
  static constexpr const char* value = "GameData";
};
template <>
struct RecordName<DeviceAccount> {
  static constexpr const char* value = "DeviceAccount";
};

// Reads the fields of one record; false names the field that does not parse.
bool ReadFields(pugi::xml_node root, GameData* r, const char** bad) {
  // An absent element leaves the field at the record's start value, while one that is present but
  // empty clears a text and makes a number fail.
  if (auto v = FieldText(root, "key")) r->key = *v;
  if (auto v = FieldText(root, "Password")) r->Password = *v;
  if (auto v = FieldText(root, "CloudCnt"); v && !ParseInt(*v, &r->CloudCnt)) {
    *bad = "CloudCnt";
    return false;
  }
  if (auto v = FieldText(root, "acckind"); v && !ParseInt(*v, &r->acckind)) {
    *bad = "acckind";
    return false;
  }
  return true;
}

bool ReadFields(pugi::xml_node root, DeviceAccount* r, const char** /*bad*/) {
  if (auto v = FieldText(root, "key")) r->key = *v;
  if (auto v = FieldText(root, "account")) r->account = *v;
  if (auto v = FieldText(root, "Password")) r->Password = *v;
  return true;
}

// Opens the path only to flush it; CreateXML uses this on the directory after the rename and
// reports success whatever the result.
bool SyncPath(const char* path, int flags) {
  const int fd = ::open(path, flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

XmlSaver::XmlSaver(std::string cipherKey, LogSink log)
    : key_(std::move(cipherKey)), log_(std::move(log)) {}

void XmlSaver::Log(std::string_view line) const { WriteLog(log_, line); }

std::string XmlSaver::SerializeObject(const GameData& record) const {
  pugi::xml_document doc;
  pugi::xml_node root = StartDocument(doc, "GameData");
  AddField(root, "key", record.key);
  AddField(root, "Password", record.Password);
  AddField(root, "CloudCnt", std::to_string(record.CloudCnt));
  AddField(root, "acckind", std::to_string(record.acckind));
  return Finish(doc);
}

std::string XmlSaver::SerializeObject(const DeviceAccount& record) const {
  pugi::xml_document doc;
  pugi::xml_node root = StartDocument(doc, "DeviceAccount");
  AddField(root, "key", record.key);
  AddField(root, "account", record.account);
  AddField(root, "Password", record.Password);
  return Finish(doc);
}

// Checks the root name and fills a fresh record, which is returned only once all its fields have
// parsed, so the caller never sees a half-read one.
template <class Record>
std::optional<Record> XmlSaver::DeserializeObject(std::string_view xml) const {
  const char* type = RecordName<Record>::value;
  pugi::xml_document doc;
  // The extra flag keeps a text that consists only of white space, which the default would drop: a
  // value of two spaces would otherwise come back empty.
  const pugi::xml_parse_result res =
      doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single,
                      pugi::encoding_utf8);
  if (!res) {
    Log(std::string("XmlSaver: ") + type + " XML does not parse: " + res.description() +
        " at offset " + std::to_string(res.offset));
    return std::nullopt;
  }
  pugi::xml_node root = doc.document_element();
  if (std::strcmp(root.name(), type) != 0) {
    Log(std::string("XmlSaver: expected root element ") + type + ", found <" + root.name() + ">");
    return std::nullopt;
  }
  Record record;
  const char* bad = "";
  if (!ReadFields(root, &record, &bad)) {
    Log(std::string("XmlSaver: ") + type + " element " + bad + " is not a number");
    return std::nullopt;
  }
  return record;
}

// The template body is in this source file, so the record types are instantiated here for callers
// elsewhere; another type needs such a line, a RecordName and a ReadFields overload.
template std::optional<GameData> XmlSaver::DeserializeObject<GameData>(std::string_view) const;
template std::optional<DeviceAccount> XmlSaver::DeserializeObject<DeviceAccount>(
    std::string_view) const;

std::optional<std::string> XmlSaver::Encrypt(std::string_view toE) const {
  auto cipher = RunCipher(key_, toE, true);
  if (!cipher) {
    Log("XmlSaver: cannot encrypt: " + cipher.error().message());
    return std::nullopt;
  }
  return Base64Encode(*cipher);
}

std::optional<std::string> XmlSaver::Decrypt(std::string_view toD) const {
  auto cipher = Base64Decode(toD);
  Result<std::string> plain = cipher ? RunCipher(key_, *cipher, false) : cipher;
  // Padding can look right by chance under a wrong key, so the result must also be well-formed
  // UTF-8 before it is returned.
  if (plain && !IsUtf8({reinterpret_cast<const std::uint8_t*>(plain->data()), plain->size()})) {
    plain = Error("the decrypted bytes are not UTF-8");
  }
  if (!plain) {
    Log("XmlSaver: cannot decrypt: " + plain.error().message());
    return std::nullopt;
  }
  return std::move(plain).value();
}

bool XmlSaver::CreateXML(const std::filesystem::path& fileName, std::string_view thisData,
                         std::int32_t ver) const {
  if (ver < 0) {
    Log("XmlSaver: negative file version " + std::to_string(ver));
    return false;
  }
  const std::optional<std::string> body = Encrypt(thisData);
  if (!body) return false;
  char prefix[kVersionDigits + 1];
  // Ten digits hold the largest 32-bit value, 2147483647, so the width is constant and LoadXML can
  // skip the prefix by count; version 3 becomes 0000000003.
  std::snprintf(prefix, sizeof prefix, "%010d", ver);
  const std::string text = std::string(prefix) + *body;

  // The text goes to a neighbour in the same directory first, so that the rename can replace the
  // target in one step; a save that fails before then leaves the old file as it was.
  std::filesystem::path tmp = fileName;
  tmp += ".tmp";
  // Takes the error number as an argument because the close and unlink calls made before it can
  // overwrite errno.
  const auto fail = [&](const char* what, int err) {
    Log(std::string("XmlSaver: cannot write ") + fileName.string() + ": " + what + ": " +
        std::strerror(err));
    return false;
  };
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail("open", errno);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // An interrupted call is repeated, and a short write moves done forward so that the loop sends
    // the rest. A result of 0 counts as an I/O error, which keeps the loop from spinning.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      ::close(fd);
      ::unlink(tmp.c_str());
      return fail("write", err);
    }
    done += static_cast<std::size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail("flush", err);
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return fail("close", err);
  }
  if (::rename(tmp.c_str(), fileName.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return fail("rename", err);
  }
  // Make the rename itself durable; the new file is complete either way.
  std::filesystem::path dir = fileName.parent_path();
  if (dir.empty()) dir = ".";
  SyncPath(dir.c_str(), O_RDONLY | O_DIRECTORY);
  return true;
}

std::optional<std::string> XmlSaver::LoadXML(const std::filesystem::path& fileName,
                                             std::int32_t /*ver*/) const {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    Log("XmlSaver: cannot open " + fileName.string());
    return std::nullopt;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    Log("XmlSaver: cannot read " + fileName.string());
    return std::nullopt;
  }
  // A file of ten bytes or fewer leaves nothing to decode, and with no padded block to decrypt it
  // fails in Decrypt as a damaged file does.
  const std::string_view rest =
      text.size() > kVersionDigits ? std::string_view(text).substr(kVersionDigits) : "";
  return Decrypt(rest);
}

// The error_code overload turns a failed lookup into false instead of an exception; a directory of
// that name also gives false.
bool XmlSaver::hasFile(const std::filesystem::path& fileName) {
  std::error_code ec;
  return std::filesystem::is_regular_file(fileName, ec);
}

std::vector<std::uint8_t> XmlSaver::StringToUTF8ByteArray(std::string_view text) {
  return {text.begin(), text.end()};
}

std::optional<std::string> XmlSaver::UTF8ByteArrayToString(std::span<const std::uint8_t> bytes) {
  if (!IsUtf8(bytes)) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace mj

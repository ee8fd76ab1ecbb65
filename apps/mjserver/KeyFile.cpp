/*
 * Keeps key material in small text files: it reads an existing one, or draws new random bytes and
 * writes them. LoadOrCreate does this for the key pair and LoadOrCreateSecret for a plain secret;
 * both read through ReadHex and write through WriteWhole. A file that is there but malformed is an
 * error and is left as it is, since replacing it would silently change the key.
 */
#include "KeyFile.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace mj::server {

// On any failure the temporary file is removed and the old file stays as it was. Missing parent
// directories are made first; if that fails, the open below reports it. The mode applies as the
// file is created, less the process's umask.
Result<void> KeyFile::WriteWhole(const std::string& path, const std::string& text, int mode) {
  const std::filesystem::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  // Beside the target and not in a temporary directory, because rename works only within one file
  // system.
  const std::string temporary = path + ".new";
  ::unlink(temporary.c_str());
  // The leftover was unlinked above and O_EXCL demands a new file. An existing one would keep its
  // old permissions, since the mode counts only at creation.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return Error("cannot write " + temporary + ": " + std::strerror(errno));
  std::size_t written = 0;
  while (written < text.size()) {
    // write may take only part of the text: of 65 bytes it may accept 40, and the next round sends
    // the other 25. An interrupted call is repeated; a result of 0 counts as failure, so the loop
    // cannot spin.
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlink(temporary.c_str());
      return Error("cannot write " + temporary);
    }
    written += static_cast<std::size_t>(n);
  }
  // Synced before the rename, so that after a crash the final name does not lead to contents that
  // never reached the disk.
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return Error("cannot replace " + path);
  }
  return {};
}

namespace {

// The file's text without its trailing line end; empty when there is no file.
std::optional<std::string> ReadHex(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  std::string hex = text.str();
  // An empty file yields an empty string, not nullopt, so the callers refuse it as malformed
  // instead of making a new key.
  while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r' || hex.back() == ' ')) {
    hex.pop_back();
  }
  return hex;
}

}  // namespace

Result<KeyFile::Secret> KeyFile::LoadOrCreateSecret(const std::string& path) {
  Secret secret;
  if (auto hex = ReadHex(path)) {
    std::size_t length = 0;
    // 64 digits make 32 bytes. No characters are set to be skipped, so a separator is refused too,
    // and the length test catches a conversion that stopped early.
    if (hex->size() != 64 ||
        sodium_hex2bin(secret.bytes.data(), secret.bytes.size(), hex->data(), hex->size(), nullptr,
                       &length, nullptr) != 0 ||
        length != secret.bytes.size()) {
      return Error(path + ": not a secret of 64 hex digits");
    }
    // Wipes the text form once the bytes are extracted; the caller holds the only copy meant to
    // stay.
    sodium_memzero(hex->data(), hex->size());
    return secret;
  }
  randombytes_buf(secret.bytes.data(), secret.bytes.size());
  // 64 digits and the terminating zero that sodium_bin2hex adds.
  std::array<char, 65> hex{};
  sodium_bin2hex(hex.data(), hex.size(), secret.bytes.data(), secret.bytes.size());
  auto written = WriteWhole(path, std::string(hex.data(), 64) + "\n", 0600);
  // Wiped before the result is looked at, so it happens whether or not the write succeeded.
  sodium_memzero(hex.data(), hex.size());
  if (!written) return written.error();
  // Set only once the file is written; a secret that was loaded returns with created false.
  secret.created = true;
  return secret;
}

Result<KeyFile::Loaded> KeyFile::LoadOrCreate(const std::string& path) {
  if (auto read = ReadHex(path)) {
    const std::string& hex = *read;
    auto pair = KeyPair::FromSecretKeyHex(hex);
    // The file's contents stay out of the message: they are the secret.
    if (!pair) return Error(path + ": not a secret key of 64 hex digits");
    return Loaded{*pair, false};
  }
  // The pair is returned only after its secret half is on disk, so the server does not start on a
  // key it could not load again.
  const KeyPair pair = KeyPair::Generate();
  if (auto written = WriteWhole(path, pair.SecretKeyHex() + "\n", 0600); !written) {
    return written.error();
  }
  return Loaded{pair, true};
}

}  // namespace mj::server

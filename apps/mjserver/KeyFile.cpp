/*
 * Loads a secret key from a hex text file, or generates a key pair and saves its secret half when
 * the file does not open. Saving writes a temporary sibling, syncs it and renames it over the
 * target. A save that fails before the rename leaves the old file as it was.
 */
#include "KeyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace mj::server {

Result<void> KeyFile::WriteWhole(const std::string& path, const std::string& text, int mode) {
  const std::filesystem::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  const std::string temporary = path + ".new";
  ::unlink(temporary.c_str());
  // O_EXCL refuses an existing name, so a leftover from an interrupted run has to be unlinked
  // first. The file is therefore new and gets mode, less the umask bits.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return Error("cannot write " + temporary + ": " + std::strerror(errno));
  std::size_t written = 0;
  while (written < text.size()) {
    // A write may take only part of the text; the loop resumes at written.
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlink(temporary.c_str());
      return Error("cannot write " + temporary);
    }
    written += static_cast<std::size_t>(n);
  }
  // Synced before the rename, so the final name does not come to point at data still unwritten.
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return Error("cannot replace " + path);
  }
  return {};
}

Result<KeyFile::Loaded> KeyFile::LoadOrCreate(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::ostringstream text;
    text << in.rdbuf();
    std::string hex = text.str();
    // The newline that saving appends has to go before the hex is parsed.
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r' || hex.back() == ' ')) {
      hex.pop_back();
    }
    auto pair = KeyPair::FromSecretKeyHex(hex);
    // The file's contents stay out of the message: they are the secret.
    if (!pair) return Error(path + ": not a secret key of 64 hex digits");
    return Loaded{*pair, false};
  }
  const KeyPair pair = KeyPair::Generate();
  if (auto written = WriteWhole(path, pair.SecretKeyHex() + "\n", 0600); !written) {
    return written.error();
  }
  return Loaded{pair, true};
}

}  // namespace mj::server

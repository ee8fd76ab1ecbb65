/*
 * Loads and saves the account list as plain text, split on whitespace, so names and passwords must
 * contain none to survive a round trip. Write replaces the file only after the complete new text
 * is on disk under a temporary name; a failure before that leaves the old list in place.
 */
#include "AccountFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace mj::load {

Result<std::vector<LoadAccount>> AccountFile::Read(const std::string& path) {
  std::ifstream in(path);
  std::vector<LoadAccount> accounts;
  if (!in) {
    // A first run has no file yet, which counts as an empty list; other open failures are errors.
    if (errno == ENOENT) return accounts;
    return Error(path + ": " + std::strerror(errno));
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty()) continue;
    std::istringstream words(line);
    LoadAccount a;
    words >> a.name >> a.password;
    std::string extra;
    // A name alone passes with an empty password; a third word or a line of only spaces is
    // refused.
    if (a.name.empty() || (words >> extra)) {
      return Error(path + ":" + std::to_string(number) + ": not \"name password\"");
    }
    accounts.push_back(a);
  }
  return accounts;
}

Result<void> AccountFile::Write(const std::string& path, const std::vector<LoadAccount>& accounts) {
  std::string text;
  for (const auto& a : accounts) text += a.name + " " + a.password + "\n";
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Error(temp + ": " + std::strerror(errno));
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, because close may overwrite errno.
      const std::string why = std::strerror(errno);
      ::close(fd);
      return Error(temp + ": " + why);
    }
    // write may take only part of the text, so the loop resumes after the bytes already accepted.
    done += static_cast<std::size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  // close is the left operand so that the descriptor is released even when fsync failed.
  if (::close(fd) != 0 || !synced) return Error(temp + ": could not be written");
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    return Error(path + ": " + std::strerror(errno));
  }
  return {};
}

}  // namespace mj::load

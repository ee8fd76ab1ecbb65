/*
 * Keeps a list of account ids in one text file: TakeLastRun reads and then removes it, Write
 * replaces it in full or removes it when the list is empty. Write fills a neighbouring .part file
 * first, so path_ is replaced in one step.
 */
#include "OpenHandsFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace mj::server {

OpenHandsFile::OpenHandsFile(const std::string& dataDir)
    : dataDir_(dataDir), path_(dataDir + "/open-hands") {}

std::vector<AccountId> OpenHandsFile::TakeLastRun() const {
  std::vector<AccountId> ids;
  std::ifstream in(path_);
  if (!in) return ids;
  for (AccountId id = 0; in >> id;) {
    if (id != 0) ids.push_back(id);
  }
  in.close();
  std::error_code ec;
  std::filesystem::remove(path_, ec);
  return ids;
}

std::string OpenHandsFile::Write(const std::vector<std::uint64_t>& holders) const {
  std::error_code ec;
  std::filesystem::create_directories(dataDir_, ec);
  if (holders.empty()) {
    std::filesystem::remove(path_, ec);
    return {};
  }
  {
    std::ofstream out(path_ + ".part", std::ios::binary | std::ios::trunc);
    for (const std::uint64_t s : holders) out << s << "\n";
    // Flushing before the rename brings out a failed write, such as a full disk, while the old
    // list is still in place.
    if (!out.flush()) return "writing " + path_ + " failed";
  }
  std::filesystem::rename(path_ + ".part", path_, ec);
  if (ec) return "writing " + path_ + " failed: " + ec.message();
  return {};
}

}  // namespace mj::server

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/store/StoreTypes.h"

namespace mj::server {

// Who holds a seat in a running hand, kept on disk (<data_dir>/open-hands, one account a line)
// so that a restart can tell them their hand was void. A small file, written whole and renamed
// over the old one as hands open and end.
class OpenHandsFile {
 public:
  explicit OpenHandsFile(const std::string& dataDir);

  const std::string& path() const { return path_; }
  // The accounts the last run left holding seats; the file is gone afterwards.
  std::vector<AccountId> TakeLastRun() const;
  // The holders now; no file when there are none. Empty, or what failed for the log.
  std::string Write(const std::vector<std::uint64_t>& holders) const;

 private:
  std::string dataDir_;
  std::string path_;
};

}  // namespace mj::server

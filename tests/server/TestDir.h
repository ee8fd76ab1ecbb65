#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace mj::test {

// A fresh directory under the system's temporary directory, removed with everything in it.
class ServerTestDir {
 public:
  ServerTestDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mj_server_XXXXXX").string();
    if (::mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
  }
  ~ServerTestDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ServerTestDir(const ServerTestDir&) = delete;
  ServerTestDir& operator=(const ServerTestDir&) = delete;

  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace mj::test

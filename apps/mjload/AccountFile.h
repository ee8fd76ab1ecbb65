#pragma once

#include <string>
#include <vector>

#include "core/Result.h"

namespace mj::load {

// The device accounts of a load run, one "name password" line each (the password empty until
// the server issued one), so that a later run signs the same accounts in. Owner-only: the
// passwords are what logs those accounts in.
struct LoadAccount {
  std::string name;
  std::string password;
};

class AccountFile {
 public:
  // The accounts of the file, or none when it does not exist.
  static Result<std::vector<LoadAccount>> Read(const std::string& path);
  // Written whole to a temporary file and renamed.
  static Result<void> Write(const std::string& path, const std::vector<LoadAccount>& accounts);
};

}  // namespace mj::load

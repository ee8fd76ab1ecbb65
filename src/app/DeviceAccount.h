#pragma once

#include <string>

namespace mj {

// The device account ("account.dat"): the identity of a player without a games-service
// account and the password the server issued at registration.
struct DeviceAccount {
  DeviceAccount();  // makes a fresh GUID in account

  std::string key;       // "dev" for the record the manager builds
  std::string account;   // random version-4 UUID, lower-case hex, 8-4-4-4-12
  std::string Password;  // empty until registered

  bool operator==(const DeviceAccount&) const = default;

  // A new random version-4 UUID in lower-case hexadecimal.
  static std::string NewGuid();
};

}  // namespace mj

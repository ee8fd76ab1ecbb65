#pragma once

#include <cstdint>
#include <string>

namespace mj {

// The game-data record ("pelkor2.dat"). Field order is the element order in the file.
struct GameData {
  std::string key;       // "pk2" for the record the manager builds; a loaded record must match
  std::string Password;  // a slot that stays empty
  std::uint64_t CloudCnt = 0;
  std::int32_t acckind = 0;

  bool operator==(const GameData&) const = default;
};

}  // namespace mj

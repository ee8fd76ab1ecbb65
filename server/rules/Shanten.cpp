#include "server/rules/Shanten.h"

namespace mj::server {

int Shanten::Of(const Hand&) { return 8; }
int Shanten::Normal(const std::array<std::uint8_t, 34>&, int) { return 8; }
int Shanten::SevenPairs(const std::array<std::uint8_t, 34>&) { return 6; }
int Shanten::Orphans(const std::array<std::uint8_t, 34>&) { return 13; }

}  // namespace mj::server

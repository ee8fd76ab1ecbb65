#pragma once

#include <cstdint>

namespace mj::server {

// What a piece of store work on the worker pool is for: the metrics time store work by it, and
// each operation's row names the one its work books.
enum class StorePurpose : std::uint8_t {
  kRegister,
  kLogin,
  kWallet,
  kTournament,
  kConsole,
  kSettle,
  kSession,
  kOther,
  kCount
};

}  // namespace mj::server

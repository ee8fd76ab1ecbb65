#pragma once

#include "server/store/StoreTypes.h"

namespace mj::server {

// The accounts' session rows and what waits in the store for their next login (the sign-in
// family): what a hand's end does with an account that is not there.
class SessionRows {
 public:
  virtual ~SessionRows() = default;
  // Gives the account's session row up, unless it is signed in here or holds a seat in a
  // running hand here (the row then waits for the hand's end).
  virtual void Release(AccountId account) = 0;
  // Keeps the result of a hand for the account's next login, on the account's store line.
  virtual void KeepAwayHand(AccountId account, const AwayHand& away) = 0;
};

}  // namespace mj::server

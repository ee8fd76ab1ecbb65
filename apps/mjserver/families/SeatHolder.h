#pragma once

#include "server/store/StoreTypes.h"
#include "server/table/TableEngine.h"

namespace mj::server {

// The seats of the running hands, held by accounts (the hands family): what sign-in, the lobby
// and the bet table ask of them and do with them.
class SeatHolder {
 public:
  virtual ~SeatHolder() = default;
  // A hand opens for the two accounts (0: a bot takes the seat).
  virtual void Open(AccountId first, AccountId second, const TableEngine::Config& config) = 0;
  // Holds a seat in a hand still running, whether there or not.
  virtual bool Seated(AccountId account) const = 0;
  // Signed in again: the seat's hand, or null when it holds none.
  virtual const TableEngine::Config* Rejoin(AccountId account) = 0;
  // Gone (left the table or dropped): the seat stays the account's, silent, until the end.
  virtual void Leave(AccountId account) = 0;
};

}  // namespace mj::server

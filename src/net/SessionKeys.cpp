/*
 * Wipes both transport keys through sodium_memzero, which the optimizer may not remove.
 */
#include "net/SessionKeys.h"

#include <sodium.h>

namespace mj {

SessionKeys::~SessionKeys() {
  sodium_memzero(rx.data(), rx.size());
  sodium_memzero(tx.data(), tx.size());
}

}  // namespace mj

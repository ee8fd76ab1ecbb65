#pragma once

namespace mj {

// Status numbers that the transport reports through PeerListener::OnStatusChanged.
enum class StatusCode : int {
  kConnect = 1024,                      // the UDP link is up; the key exchange has not run
  kDisconnect = 1025,                   // the link is gone, or could not be made
  kEncryptionEstablished = 1048,        // the server proved its pinned key; SendE may be used
  kEncryptionFailedToEstablish = 1049,  // the exchange failed; a disconnect follows
};

}  // namespace mj

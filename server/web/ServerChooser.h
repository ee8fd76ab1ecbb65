#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "server/web/WebDocuments.h"

namespace mj::server {

// Which game server ver.json hands out: the least loaded of the live ones, counting the
// players it handed out since their loads were last announced, so that a burst of new players
// is spread instead of all sent to the server that was emptiest at the last beat. Thread-safe:
// the game thread updates it, the web host's threads ask it.
class ServerChooser {
 public:
  struct Server {
    WebDocuments::Endpoint endpoint;
    std::int64_t load = 0;
  };

  // The live servers as last announced; replaces the earlier list and its counts.
  void Update(std::vector<Server> live);
  // Every live endpoint, the chosen one last (the client takes the last); empty when none is
  // known.
  std::vector<WebDocuments::Endpoint> Next();

 private:
  std::mutex mutex_;
  std::vector<Server> live_;
};

}  // namespace mj::server

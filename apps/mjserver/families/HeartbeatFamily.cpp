/*
 * Reports this server to the shared store at a fixed interval and refreshes the list of live
 * servers. Tick gathers the row itself, then a pool job writes it, reads the others back and hands
 * the result to servers_.
 */
#include "HeartbeatFamily.h"

#include <string>
#include <utility>
#include <vector>

#include "server/web/WebDocuments.h"

namespace mj::server {

void HeartbeatFamily::Tick(std::int64_t now) {
  const ServerConfig& config = ctx_.config();
  if (now - lastBeatMs_ < config.heartbeatSeconds * 1000) return;
  // Set before the job runs, so a failed beat is tried again only after a full interval.
  lastBeatMs_ = now;
  ServerRow row;
  row.serverId = config.serverId;
  row.address =
      config.publicIp + ":" + std::to_string(config.publicPort != 0 ? config.publicPort : port_);
  row.load = static_cast<std::int64_t>(ctx_.sessions().OnlineCount());
  row.heartbeat = ctx_.NowSeconds();
  ctx_.pool().Submit([this, row]() -> WorkerPool::Completion {
    Result<std::vector<ServerRow>> live =
        ctx_.metrics().TimeStore(StorePurpose::kSession, [&]() -> Result<std::vector<ServerRow>> {
          Store& store = ctx_.store();
          // The first step that fails ends the beat; servers_ then keeps its previous list.
          auto beat = store.Heartbeat(row.serverId, row.heartbeat);
          if (beat) beat = store.AnnounceServer(row);
          if (!beat) return beat.error();
          return store.LiveServers(row.heartbeat - ctx_.config().heartbeatLimitSeconds);
        });
    if (!live) {
      return
          [this, why = live.error().message()] { ctx_.Log("error: the heartbeat failed: " + why); };
    }
    std::vector<ServerChooser::Server> servers;
    for (const ServerRow& r : *live) {
      // Rows whose address cannot be parsed are left out of the choice.
      if (auto endpoint = WebDocuments::ParseEndpoint(r.address)) {
        servers.push_back({*endpoint, r.load});
      }
    }
    servers_.Update(std::move(servers));
    return nullptr;
  });
}

}  // namespace mj::server

/*
 * Lists the live endpoints with the least loaded last, and raises its load under the same lock so
 * that the next caller sees it.
 */
#include "server/web/ServerChooser.h"

#include <algorithm>
#include <utility>

namespace mj::server {

void ServerChooser::Update(std::vector<Server> live) {
  std::lock_guard lock(mutex_);
  live_ = std::move(live);
}

std::vector<WebDocuments::Endpoint> ServerChooser::Next() {
  std::lock_guard lock(mutex_);
  if (live_.empty()) return {};
  // Ties go to the earliest entry: loads 2, 1, 1 pick the second and become 2, 2, 1.
  const auto chosen = std::min_element(
      live_.begin(), live_.end(), [](const Server& a, const Server& b) { return a.load < b.load; });
  ++chosen->load;
  std::vector<WebDocuments::Endpoint> out;
  out.reserve(live_.size());
  for (auto it = live_.begin(); it != live_.end(); ++it) {
    if (it != chosen) out.push_back(it->endpoint);
  }
  out.push_back(chosen->endpoint);
  return out;
}

}  // namespace mj::server

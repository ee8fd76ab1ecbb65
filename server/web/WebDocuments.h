#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mj::server {

// The three documents of the web host, each UTF-8 JSON behind a byte-order mark, which the
// client cuts off before parsing.
struct WebDocuments {
  struct Endpoint {
    std::string ip;
    std::int32_t port = 0;
  };
  struct Settings {
    std::int32_t ver = 1;    // lowest app version code that may sign in
    std::int32_t stage = 0;  // 0 open, 1 maintenance, 2 closed with mes
    std::string mes;
    std::vector<Endpoint> endpoints;  // the client takes the last
    // When set, asked at each request for ver.json: the live game servers, the one to hand out
    // last; an empty answer falls back to endpoints.
    std::function<std::vector<Endpoint>()> liveEndpoints;
    std::int32_t boardVer = 1;
    std::string boardMsg;
  };

  static constexpr const char* kBom = "\xEF\xBB\xBF";

  static std::string Version(const Settings& settings);
  // The endpoint of an "ip:port" text; nothing when it is not one.
  static std::optional<Endpoint> ParseEndpoint(const std::string& text);
  static std::string Board(const Settings& settings);
  static std::string Rules();
  // The rules of the game this server plays, in Traditional Chinese.
  static const char* RuleText();
};

}  // namespace mj::server

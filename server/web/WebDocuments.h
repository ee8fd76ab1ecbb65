#pragma once

#include <cstdint>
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
    std::int32_t boardVer = 1;
    std::string boardMsg;
  };

  static constexpr const char* kBom = "\xEF\xBB\xBF";

  static std::string Version(const Settings& settings);
  static std::string Board(const Settings& settings);
  static std::string Rules();
  // The rules of the game this server plays, in Traditional Chinese.
  static const char* RuleText();
};

}  // namespace mj::server

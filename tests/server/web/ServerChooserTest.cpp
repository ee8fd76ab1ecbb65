#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/web/ServerChooser.h"
#include "server/web/WebHost.h"

namespace mj::server {
namespace {

// A burst of new players is spread: the emptier server takes players until it is as loaded
// as the other, then they alternate; the chosen one is always last, where the client looks.
TEST(ServerChooser, HandsOutTheLeastLoadedCountingWhatItHandedOutSinceTheBeat) {
  ServerChooser chooser;
  EXPECT_TRUE(chooser.Next().empty());
  chooser.Update({{{"10.0.0.1", 7001}, 4}, {{"10.0.0.2", 7002}, 1}});
  std::map<std::int32_t, int> handed;
  for (int n = 0; n < 9; ++n) {
    const std::vector<WebDocuments::Endpoint> out = chooser.Next();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NE(out[0].port, out[1].port);
    ++handed[out.back().port];
  }
  EXPECT_EQ(handed[7002], 6);  // 1 + 6 == 4 + 3
  EXPECT_EQ(handed[7001], 3);
  chooser.Update({{{"10.0.0.1", 7001}, 0}});  // the other stopped beating
  EXPECT_EQ(chooser.Next().back().port, 7001);
}

TEST(ServerChooser, AnEndpointIsAnAddressAndAPortOrNothing) {
  const struct {
    const char* text;
    std::optional<std::int32_t> port;
  } cases[] = {{"127.0.0.1:7001", 7001},        {"::1:65535", 65535},
               {"127.0.0.1:0", std::nullopt},   {"127.0.0.1:65536", std::nullopt},
               {"127.0.0.1:70a", std::nullopt}, {"127.0.0.1:", std::nullopt},
               {":7001", std::nullopt},         {"127.0.0.1", std::nullopt},
               {"h:1234567", std::nullopt}};
  for (const auto& c : cases) {
    const auto endpoint = WebDocuments::ParseEndpoint(c.text);
    EXPECT_EQ(endpoint ? std::optional<std::int32_t>(endpoint->port) : std::nullopt, c.port)
        << c.text;
  }
  EXPECT_EQ(WebDocuments::ParseEndpoint("::1:7001")->ip, "::1");
}

// ver.json names the live servers of the moment, asked at each request; with none known it
// names the configured one.
TEST(ServerChooser, VersionDocumentNamesTheChosenServerLast) {
  ServerChooser chooser;
  WebDocuments::Settings settings;
  settings.endpoints = {{"127.0.0.1", 7001}};
  settings.liveEndpoints = [&chooser] { return chooser.Next(); };
  auto host = WebHost::Start("127.0.0.1", 0, settings);
  ASSERT_TRUE(host) << host.error();
  auto lastPort = [&] {
    httplib::Client client("127.0.0.1", (*host)->Port());
    auto res = client.Get("/mahjong/ver.json");
    EXPECT_TRUE(res && res->status == 200);
    if (!res) return -1;
    return nlohmann::json::parse(res->body.substr(3))["ip_port"].back()["port"].get<int>();
  };
  EXPECT_EQ(lastPort(), 7001);
  chooser.Update({{{"127.0.0.1", 7002}, 0}, {{"127.0.0.1", 7003}, 1}});
  EXPECT_EQ(lastPort(), 7002);
  EXPECT_EQ(lastPort(), 7002);  // 2 against 1
  EXPECT_EQ(lastPort(), 7003);
}

}  // namespace
}  // namespace mj::server

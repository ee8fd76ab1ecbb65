/*
 * Starts a web host on the loopback address with known settings and reads its documents back over
 * real HTTP, so what a client receives is compared with what was configured. The one test keeps
 * the host alive for its whole run and takes the port for its requests from it.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "server/web/WebHost.h"

namespace mj::server {
namespace {

// What the client does: cut the three-byte mark, parse the rest.
nlohmann::json Fetch(int port, const std::string& path) {
  httplib::Client client("127.0.0.1", port);
  auto res = client.Get(path);
  EXPECT_TRUE(res);
  if (!res) return {};
  EXPECT_EQ(res->status, 200);
  // The mark is the three bytes EF BB BF, so the JSON text begins at offset 3, where the parse
  // below starts.
  EXPECT_EQ(res->body.substr(0, 3), "\xEF\xBB\xBF") << path;
  return nlohmann::json::parse(res->body.substr(3));
}

TEST(WebHost, ServesTheThreeDocumentsBehindAByteOrderMark) {
  WebDocuments::Settings settings;
  settings.ver = 7;
  settings.stage = 2;
  settings.mes = "暫停服務";
  settings.endpoints = {{"10.0.0.1", 1}, {"127.0.0.1", 7001}};
  settings.boardVer = 3;
  settings.boardMsg = "公告";
  // Port 0 leaves the choice of a free port to the system, so the requests below have to ask the
  // host for Port().
  auto host = WebHost::Start("127.0.0.1", 0, settings);
  ASSERT_TRUE(host) << host.error();

  const auto ver = Fetch((*host)->Port(), "/mahjong/ver.json");
  EXPECT_EQ(ver["ver"], 7);
  EXPECT_EQ(ver["stage"], 2);
  EXPECT_EQ(ver["mes"], "暫停服務");
  ASSERT_EQ(ver["ip_port"].size(), 2u);
  EXPECT_EQ(ver["ip_port"][1]["ip"], "127.0.0.1");
  EXPECT_EQ(ver["ip_port"][1]["port"], 7001);

  const auto board = Fetch((*host)->Port(), "/mahjong/board.json");
  EXPECT_EQ(board["ver"], 3);
  EXPECT_EQ(board["msg"], "公告");

  const auto rules = Fetch((*host)->Port(), "/mahjong/rule.json");
  const std::string text = rules["msg"];
  for (const char* name : {"推倒胡", "九蓮寶燈", "十三不搭", "寶牌", "換位"}) {
    EXPECT_NE(text.find(name), std::string::npos) << name;
  }

  httplib::Client client("127.0.0.1", (*host)->Port());
  auto missing = client.Get("/mahjong/../etc/passwd");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

}  // namespace
}  // namespace mj::server

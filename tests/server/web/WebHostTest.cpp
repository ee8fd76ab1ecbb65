#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <vector>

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

// A connection from 127.0.0.<host> that sends the start of a request and then nothing more,
// as a client trickling a header line every few seconds would look between its lines.
int SlowConnection(int port, int host) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = htonl(0x7f000000u | static_cast<unsigned>(host));
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  const char start[] = "GET /mahjong/ver.json HTTP/1.1\r\nHost: x\r\n";
  (void)::send(fd, start, sizeof start - 1, MSG_NOSIGNAL);
  return fd;
}

// Whether the server closed the connection (end of stream) within the wait.
bool ClosedByServer(int fd, int waitMs) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, waitMs) <= 0) return false;
  char byte;
  return ::recv(fd, &byte, 1, 0) <= 0;
}

TEST(WebHost, FiveHundredSlowConnectionsDoNotKeepAGoodRequestWaiting) {
  WebHost::Limits limits;
  limits.requestDeadlineMs = 1500;
  limits.connectionsPerAddress = 8;
  auto host = WebHost::Start("127.0.0.1", 0, WebDocuments::Settings{}, limits);
  ASSERT_TRUE(host) << host.error();
  const int port = (*host)->Port();
  // Nine from one address: one is closed at once (which one depends on the order the server
  // takes them in), the others only at the deadline.
  std::vector<int> slow;
  int closedEarly = 0;
  for (int i = 0; i < 9; ++i) slow.push_back(SlowConnection(port, 200));
  const auto early = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
  for (const int fd : slow) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        early - std::chrono::steady_clock::now());
    closedEarly +=
        ClosedByServer(fd, static_cast<int>(std::max<long long>(0, left.count()))) ? 1 : 0;
  }
  EXPECT_EQ(closedEarly, 1);
  // And 8 from each of 63 more addresses, all within the cap.
  for (int i = 0; i < 504; ++i) {
    const int fd = SlowConnection(port, 2 + i / 8);
    ASSERT_GE(fd, 0);
    slow.push_back(fd);
  }

  // A good request is answered at once: well within a second.
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(1, 0);
  client.set_read_timeout(1, 0);
  auto res = client.Get("/mahjong/ver.json");
  ASSERT_TRUE(res) << "the good request waited";
  EXPECT_EQ(res->status, 200);

  // The slow ones end at their deadline, not at the next read that times out.
  for (const int fd : slow) {
    EXPECT_TRUE(ClosedByServer(fd, 3000));
    ::close(fd);
  }
}

// The metrics path serves the callback's text exactly at GET /metrics (a query is ignored, as
// for every path); anything else near it is refused, and nothing it is sent stops the host.
TEST(WebHost, ServesMetricsOnlyAtItsPathAndOnlyWhenGivenTheText) {
  std::atomic<int> renders{0};
  auto host = WebHost::Start("127.0.0.1", 0, WebDocuments::Settings{}, WebHost::Limits{}, [&] {
    ++renders;
    return std::string("# TYPE up gauge\nup 1\n");
  });
  ASSERT_TRUE(host) << host.error();
  httplib::Client client("127.0.0.1", (*host)->Port());
  for (const char* path : {"/metrics", "/metrics?x", "/metrics?name[]=\"%0a"}) {
    auto res = client.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    EXPECT_EQ(res->body, "# TYPE up gauge\nup 1\n") << path;  // no byte-order mark here
  }
  const struct {
    const char* method;
    const char* path;
  } refused[] = {{"GET", "/metricsX"},        {"GET", "/metrics/"}, {"GET", "/METRICS"},
                 {"GET", "/mahjong/metrics"}, {"POST", "/metrics"}, {"PUT", "/metrics"},
                 {"DELETE", "/metrics"}};
  for (const auto& c : refused) {
    httplib::Request req;
    req.method = c.method;
    req.path = c.path;
    auto res = client.send(req);
    ASSERT_TRUE(res) << c.method << " " << c.path;
    EXPECT_GE(res->status, 400) << c.method << " " << c.path;
    EXPECT_NE(res->body, "# TYPE up gauge\nup 1\n");
  }
  EXPECT_EQ(renders.load(), 3);
  // A request line of 100 KB: refused (or the connection closed), and the host serves on.
  {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>((*host)->Port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const std::string line = "GET /metrics?" + std::string(100000, 'a') + " HTTP/1.1\r\n\r\n";
    (void)::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, n);
    ::close(fd);
    EXPECT_EQ(answer.find("up 1"), std::string::npos);
  }
  EXPECT_EQ(renders.load(), 3);
  auto after = client.Get("/metrics");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);

  // Without the text there is no such path.
  auto plain = WebHost::Start("127.0.0.1", 0, WebDocuments::Settings{});
  ASSERT_TRUE(plain) << plain.error();
  httplib::Client other("127.0.0.1", (*plain)->Port());
  auto none = other.Get("/metrics");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 404);
}

}  // namespace
}  // namespace mj::server

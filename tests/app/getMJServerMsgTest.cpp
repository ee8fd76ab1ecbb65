/*
 * Runs getMJServerMsg against a real web server on loopback and checks how each request ends.
 * DoRequest starts a request and Step is called until it returns true; Get does both in one
 * blocking call that Cancel can end from another thread. An HTTP answer of whatever status sets
 * responseCode and logs nothing, while a network failure leaves JsonStr empty and logs one line.
 * LocalWebHost counts the requests that reach its handlers, which lets a test show that a refused
 * request was never sent.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Subprocess.h"
#include "app/TempDir.h"
#include "app/getMJServerMsg.h"

namespace mj {
namespace {

using test::Subprocess;
using test::TempDir;

const std::string kBom = "\xEF\xBB\xBF";
// The body starts with the three-byte mark, as ParseDocument expects. JsonStr is compared with
// this whole text, so the mark has to survive the download.
const std::string kVersionDoc =
    kBom + R"({"ver":3,"stage":0,"mes":"","ip_port":[{"ip":"127.0.0.1","port":5055}]})";

// A web host on 127.0.0.1 with an ephemeral port, served from its own thread until destroyed.
class LocalWebHost {
 public:
  // Without an argument the host speaks plain HTTP; the certificate test passes an SSLServer
  // instead. The routes are the same for both and are in place before Start.
  explicit LocalWebHost(std::unique_ptr<httplib::Server> server = nullptr)
      : server_(server ? std::move(server) : std::make_unique<httplib::Server>()) {
    server_->Get("/mahjong/ver.json", [this](const httplib::Request&, httplib::Response& res) {
      ++hits;
      res.set_content(kVersionDoc, "application/json");
    });
    server_->Get("/empty", [this](const httplib::Request&, httplib::Response& res) {
      ++hits;
      res.set_content("", "application/json");
    });
    server_->Get(R"(/bytes/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      ++hits;
      res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "application/json");
    });
    // Bodies made piece by piece as they are sent: one that never ends, one that announces
    // 512 MiB.
    const auto provider = [this](std::size_t, httplib::DataSink& sink) {
      static const std::string piece(64 * 1024, 'x');
      // A failed write means the client has gone; returning false ends the response. Only pieces
      // that were written are counted in streamed.
      if (!sink.write(piece.data(), piece.size())) return false;
      streamed += piece.size();
      return true;
    };
    server_->Get("/endless", [this, provider](const httplib::Request&, httplib::Response& res) {
      ++hits;
      // The provider never marks the body as done, so chunks follow until the client hangs up.
      res.set_chunked_content_provider("application/json", provider);
    });
    server_->Get("/announced", [this, provider](const httplib::Request&, httplib::Response& res) {
      ++hits;
      // 512 << 20 is 536870912 bytes, sent as the length before any of the body.
      res.set_content_provider(
          std::size_t{512} << 20, "application/json",
          [provider](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            return provider(offset, sink);
          });
    });
    server_->Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
      ++hits;
      // Tells the test that the request has arrived, then blocks until Release. Both promises can
      // be set only once, so a host serves this path for a single request.
      entered_.set_value();
      release_.get_future().wait();
      res.set_content("late", "text/plain");
    });
  }
  ~LocalWebHost() { Stop(); }

  // Binds on the calling thread, so port_ is set before the server thread exists, and returns once
  // the server reports that it is running. Url gives a usable address only after this.
  void Start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::yield();
  }
  void Stop() {
    // A host that never started or has already stopped has no joinable thread, so the destructor
    // can follow an explicit Stop.
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
  }

  std::string Url(const std::string& scheme, const std::string& path) const {
    return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
  }
  void WaitUntilHanging() { entered_.get_future().wait(); }
  void Release() { release_.set_value(); }

  // Atomic because the server's threads write it while the test thread reads it.
  std::atomic<int> hits{0};
  std::atomic<std::size_t> streamed{0};  // bytes the piecewise bodies have sent

 private:
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::thread thread_;
  std::promise<void> entered_;
  std::promise<void> release_;
};

struct LogCapture {
  std::vector<std::string> lines;
  LogSink Sink() {
    return [this](std::string_view l) { lines.emplace_back(l); };
  }
};

// Has no time limit of its own: it returns only when Step reports the end of the request.
void Drive(getMJServerMsg& msg) {
  while (!msg.Step()) std::this_thread::yield();
}

TEST(GetMJServerMsgTest, AnswersEndAsTheirStatusSays) {
  LocalWebHost host;
  host.Start();
  struct Case {
    std::string path;
    std::int64_t code;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"/mahjong/ver.json", 200, kVersionDoc},
      {"/mahjong/none.json", 404, ""},
      {"/empty", 200, ""},
  };
  for (const Case& c : cases) {
    LogCapture log;
    getMJServerMsg msg(true, log.Sink());
    // A leftover value, to show that DoRequest sets the time back to zero.
    msg.m_time = 3.0f;
    msg.DoRequest(host.Url("http", c.path));
    EXPECT_FALSE(msg.isDone);
    EXPECT_EQ(msg.m_time, 0.0f);
    Drive(msg);
    EXPECT_TRUE(msg.isDone) << c.path;
    // A 404 is still an answer: its code is kept and no log line is written.
    EXPECT_EQ(msg.responseCode, c.code) << c.path;
    EXPECT_EQ(msg.JsonStr, c.body) << c.path;
    EXPECT_TRUE(log.lines.empty()) << c.path;
  }
}

TEST(GetMJServerMsgTest, AnswerPastTheCapIsANetworkFailureCutOffAtOnce) {
  LocalWebHost host;
  host.Start();
  constexpr std::size_t kCap = getMJServerMsg::kMaxBodyBytes;
  {
    LogCapture log;
    getMJServerMsg atCap(true, log.Sink());
    // The cap is inclusive: exactly kCap bytes are accepted, and one more is refused below.
    atCap.DoRequest(host.Url("http", "/bytes/" + std::to_string(kCap)));
    Drive(atCap);
    EXPECT_EQ(atCap.responseCode, 200);
    EXPECT_EQ(atCap.JsonStr.size(), kCap);
    EXPECT_TRUE(log.lines.empty());
  }
  struct Case {
    const char* name;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"one byte over, with its length", "/bytes/" + std::to_string(kCap + 1)},
      {"no length and no end", "/endless"},
      {"announces 512 MiB", "/announced"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    getMJServerMsg msg(true, log.Sink());
    msg.DoRequest(host.Url("http", c.path));
    Drive(msg);
    EXPECT_TRUE(msg.isDone) << c.name;
    EXPECT_TRUE(msg.JsonStr.empty()) << c.name;
    ASSERT_EQ(log.lines.size(), 1u) << c.name;
    // The log line has to name the cap in decimal digits.
    EXPECT_NE(log.lines[0].find(std::to_string(kCap)), std::string::npos) << log.lines[0];
  }
  // What the endless body got out before the client hung up: the cap and the socket buffers.
  EXPECT_LT(host.streamed, 16 * kCap);
}

// A port on loopback that nothing listens on.
int ClosedPort() {
  // Port 0 in the zeroed address lets the system choose a free port. getsockname reads back which
  // one it was, and closing the socket leaves it without a listener.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

TEST(GetMJServerMsgTest, NetworkFailuresEndWithoutAnAnswerAndOneLogLine) {
  LocalWebHost host;
  host.Start();
  struct Case {
    const char* name;
    bool allowPlainHttp;
    std::string url;
  };
  const std::vector<Case> cases = {
      {"refused connection", true,
       "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/mahjong/ver.json"},
      {"plain http without the setting", false, host.Url("http", "/mahjong/ver.json")},
  };
  for (const Case& c : cases) {
    LogCapture log;
    getMJServerMsg msg(c.allowPlainHttp, log.Sink());
    msg.DoRequest(c.url);
    Drive(msg);
    EXPECT_TRUE(msg.isDone) << c.name;
    // Zero stands for no HTTP answer at all, unlike the 404 above.
    EXPECT_EQ(msg.responseCode, 0) << c.name;
    EXPECT_EQ(msg.JsonStr, "") << c.name;
    EXPECT_EQ(log.lines.size(), 1u) << c.name;
  }
  // The plain http URL points at the running host, so zero hits shows that the request was refused
  // before it was sent.
  EXPECT_EQ(host.hits, 0);
}

TEST(GetMJServerMsgTest, HttpsRefusesAnUntrustedCertificate) {
  TempDir dir;
  const std::string cert = (dir / "cert.pem").string();
  const std::string key = (dir / "key.pem").string();
  // The certificate is self-signed but current and carries the right address, so the missing trust
  // in its issuer is what is left to refuse.
  ASSERT_EQ(Subprocess::Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                             "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj",
                             "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                             key, "-out", cert}),
            0);
  LocalWebHost host(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str()));
  host.Start();
  LogCapture log;
  getMJServerMsg msg(false, log.Sink());
  msg.DoRequest(host.Url("https", "/mahjong/ver.json"));
  Drive(msg);
  EXPECT_TRUE(msg.isDone);
  EXPECT_EQ(msg.responseCode, 0);
  EXPECT_EQ(msg.JsonStr, "");
  EXPECT_EQ(log.lines.size(), 1u);
  // The handshake fails before a request goes out, so the handler never runs.
  EXPECT_EQ(host.hits, 0);
}

TEST(GetMJServerMsgTest, GetRunsToTheEndUnlessCancelled) {
  LocalWebHost host;
  host.Start();
  getMJServerMsg done(true);
  EXPECT_TRUE(done.Get(host.Url("http", "/mahjong/ver.json")));
  EXPECT_TRUE(done.isDone);
  EXPECT_EQ(done.JsonStr, kVersionDoc);

  auto hanging = std::make_unique<getMJServerMsg>(true);
  std::thread getter([&] { hanging->Get(host.Url("http", "/hang")); });
  // Cancel has to meet a request in progress, so the test waits until the handler has it.
  host.WaitUntilHanging();
  hanging->Cancel();
  getter.join();
  // Read after the join, when the getter thread can no longer change it. The cancelled request
  // does not count as done.
  EXPECT_FALSE(hanging->isDone);
  hanging.reset();  // drops the connection
  // Has to come before the host is destroyed: its destructor waits for the server thread, which
  // cannot finish while the handler is blocked.
  host.Release();
}

TEST(GetMJServerMsgTest, DocumentsLoseThreeBytesBeforeParsing) {
  const auto doc = getMJServerMsg::ParseDocument(kVersionDoc);
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->ReadInt32("ver"), 3);
  const auto ipPort = doc->ReadArray("ip_port");
  ASSERT_TRUE(ipPort.has_value());
  ASSERT_EQ(ipPort->size(), 1u);
  EXPECT_EQ((*ipPort)[0].ReadInt32("port"), 5055);

  // Saved without a byte-order mark, the document loses its opening characters.
  EXPECT_FALSE(getMJServerMsg::ParseDocument(R"({"ver":3})").has_value());
  // The dropped bytes need not be a mark. Three spaces leave the object whole, while the text
  // above was cut down to er":3}.
  EXPECT_TRUE(getMJServerMsg::ParseDocument(R"(   {"ver":3})").has_value());
  EXPECT_FALSE(getMJServerMsg::ParseDocument("").has_value());
  EXPECT_FALSE(getMJServerMsg::ParseDocument(kBom + "not json").has_value());
}

}  // namespace
}  // namespace mj

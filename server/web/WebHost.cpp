/*
 * Serves the JSON documents, and metrics when asked to, over HTTP from a background thread. For
 * each accepted connection a GrowingPool thread runs GuardedServer's process_and_close_socket,
 * which counts the peer's address, reads and answers one request through a DeadlineStream and
 * closes the socket. Start must register the routes, bind, widen the backlog and warm up before it
 * starts the listening thread. Stop ends the listening and joins that thread, and destroying the
 * host does the same.
 */
#include "server/web/WebHost.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace mj::server {
namespace {

using Clock = std::chrono::steady_clock;

std::string PeerIp(int fd, int* port) {
  sockaddr_storage addr{};
  socklen_t length = sizeof addr;
  *port = 0;
  // A peer whose address cannot be read gives an empty string and port 0; such connections then
  // share one count in GuardedServer.
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) return {};
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    *port = ntohs(in->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* in = reinterpret_cast<const sockaddr_in6*>(&addr);
    ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
    *port = ntohs(in->sin6_port);
  }
  return text;
}

// A connection's socket whose reads and writes all end at one deadline.
class DeadlineStream : public httplib::Stream {
 public:
  // The deadline is a point in time, not a span for each call, so a peer that sends one byte at a
  // time does not extend it.
  DeadlineStream(int fd, Clock::time_point deadline) : fd_(fd), deadline_(deadline) {}

  bool is_readable() const override { return Wait(POLLIN); }
  bool is_writable() const override { return Wait(POLLOUT); }
  ssize_t read(char* ptr, size_t size) override {
    if (!Wait(POLLIN)) return -1;
    ssize_t n;
    do {
      n = ::recv(fd_, ptr, size, 0);
    } while (n < 0 && errno == EINTR);
    return n;
  }
  ssize_t write(const char* ptr, size_t size) override {
    if (!Wait(POLLOUT)) return -1;
    ssize_t n;
    do {
      // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
      // would by default end the process.
      n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = PeerIp(fd_, &port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_in addr{};
    socklen_t length = sizeof addr;
    port = 0;
    ip.clear();
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length) != 0) return;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(addr.sin_port);
  }
  socket_t socket() const override { return fd_; }

 private:
  bool Wait(short events) const {
    for (;;) {
      // Worked out anew on every pass, so a poll cut short by a signal waits just for what is
      // left: 300 ms into a 1000 ms deadline it waits 700.
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd_, events, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(left));
      if (ready > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
      if (ready == 0) return false;
      if (errno != EINTR) return false;
    }
  }

  int fd_;
  Clock::time_point deadline_;
};

// A request held in memory, for the warm-up: reads come from it, writes are dropped.
class RequestInMemory : public httplib::Stream {
 public:
  explicit RequestInMemory(std::string text) : text_(std::move(text)) {}
  bool is_readable() const override { return at_ < text_.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    // at_ stays within the text, so the subtraction cannot wrap; at the end n is 0, which reads as
    // the end of the stream.
    const std::size_t n = std::min(size, text_.size() - at_);
    text_.copy(ptr, n, at_);
    at_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char*, size_t size) override { return static_cast<ssize_t>(size); }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 0;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 0;
  }
  socket_t socket() const override { return -1; }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

// Runs each connection on a thread at once, making threads as they are needed up to a cap, so
// that connections waiting out their deadline do not hold up the others.
class GrowingPool : public httplib::TaskQueue {
 public:
  explicit GrowingPool(std::size_t maxThreads) : max_(maxThreads) {}
  ~GrowingPool() override { shutdown(); }

  // With one idle thread woken for a first job but not yet running, a second job makes two waiting
  // against one idle, so a thread is added. At the cap the job stays queued until a thread comes
  // free.
  void enqueue(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(fn));
    // Idle threads already woken for earlier jobs do not count: every job waiting needs one.
    if (jobs_.size() > idle_ && threads_.size() < max_) {
      threads_.emplace_back([this] { Run(); });
    } else {
      work_.notify_one();
    }
  }
  void shutdown() override {
    {
      // Set under the lock, or a thread that has just found no work could miss the wake-up and
      // sleep on. The joins come after the lock is released because Run needs it to finish.
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (auto& t : threads_) {
      if (t.joinable()) t.join();
    }
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      work_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      --idle_;
      // Jobs still queued at shutdown are run before the thread leaves.
      if (jobs_.empty()) return;  // stopping, nothing left
      auto fn = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      fn();
      lock.lock();
    }
  }

  std::size_t max_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

// httplib's server with the limits: one request a connection, whole within the deadline,
// a few connections an address.
class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(WebHost::Limits limits) : limits_(limits) {
    new_task_queue = [this] { return new GrowingPool(limits_.maxThreads); };
  }
  // One request through the whole path before any thread serves: httplib sets up statics of
  // its request parser on first use, and doing that here orders it before every connection's
  // thread (the ThreadSanitizer cannot see the library's own guard, which is not instrumented).
  void WarmUp() {
    // The path is one that Start registers, so its handler runs as well, and liveEndpoints, when
    // set, is asked once here.
    RequestInMemory request("GET /mahjong/ver.json HTTP/1.1\r\nHost: localhost\r\n\r\n");
    bool closed = false;
    (void)process_request(request, true, closed, nullptr);
  }
  // httplib listens with a backlog of a few; a burst of connections would wait on SYN
  // retries instead of on the limits.
  void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }

 private:
  bool process_and_close_socket(socket_t sock) override {
    // Counted from when a pool thread takes the connection up, so time spent in the queue is not
    // included.
    const auto deadline = Clock::now() + std::chrono::milliseconds(limits_.requestDeadlineMs);
    int port = 0;
    const std::string address = PeerIp(sock, &port);
    bool admitted = false;
    {
      std::lock_guard lock(mutex_);
      std::size_t& open = open_[address];
      // With a limit of 8, a ninth connection from one address is closed without an answer.
      admitted = open < limits_.connectionsPerAddress;
      if (admitted) ++open;
    }
    bool ok = false;
    if (admitted) {
      DeadlineStream stream(sock, deadline);
      bool closed = false;
      // The true asks httplib to close after this one request rather than keep the connection
      // alive.
      ok = process_request(stream, true, closed, nullptr);
      std::lock_guard lock(mutex_);
      if (--open_[address] == 0) open_.erase(address);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
  }

  WebHost::Limits limits_;
  std::mutex mutex_;
  std::map<std::string, std::size_t> open_;
};

}  // namespace

class WebHost::Impl {
 public:
  explicit Impl(Limits limits) : server(limits) {}
  GuardedServer server;
  std::thread thread;
  int port = 0;
  std::string version, board, rules;

  // Stopping first matters: the strings are destroyed before the server, and its handlers read
  // them.
  ~Impl() { Stop(); }
  void Stop() {
    // The order matters, since the thread ends when the listening does. A second call finds
    // nothing to join.
    server.stop();
    if (thread.joinable()) thread.join();
  }
};

Result<std::unique_ptr<WebHost>> WebHost::Start(const std::string& address, int port,
                                                const WebDocuments::Settings& documents,
                                                Limits limits, Metrics metrics) {
  auto impl = std::make_unique<Impl>(limits);
  impl->version = WebDocuments::Version(documents);
  impl->board = WebDocuments::Board(documents);
  impl->rules = WebDocuments::Rules();
  // Holds a reference, so the body must outlive the server's threads: the strings passed are
  // members of Impl, which stays at one heap address.
  auto serve = [](const std::string& body) {
    return [&body](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "application/json; charset=utf-8");
    };
  };
  // The handler keeps its own copy of documents, but whatever liveEndpoints refers to must last
  // until the host has stopped.
  if (documents.liveEndpoints) {
    // Names the live servers of the moment: made at each request.
    impl->server.Get(
        "/mahjong/ver.json", [documents](const httplib::Request&, httplib::Response& res) {
          res.set_content(WebDocuments::Version(documents), "application/json; charset=utf-8");
        });
  } else {
    impl->server.Get("/mahjong/ver.json", serve(impl->version));
  }
  impl->server.Get("/mahjong/board.json", serve(impl->board));
  impl->server.Get("/mahjong/rule.json", serve(impl->rules));
  if (metrics) {
    impl->server.Get("/metrics", [metrics = std::move(metrics)](const httplib::Request&,
                                                                httplib::Response& res) {
      res.set_content(metrics(), "text/plain; version=0.0.4; charset=utf-8");
    });
  }
  // Port 0 lets the system pick a free port, which Port() then reports.
  if (port == 0) {
    impl->port = impl->server.bind_to_any_port(address);
  } else {
    impl->port = impl->server.bind_to_port(address, port) ? port : -1;
  }
  if (impl->port <= 0) {
    return Error("the web host cannot listen on " + address + ":" + std::to_string(port));
  }
  impl->server.WidenBacklog();
  impl->server.WarmUp();
  // The thread goes by the raw pointer, as moving the unique_ptr below leaves the Impl where it
  // is.
  Impl* raw = impl.get();
  impl->thread = std::thread([raw] { raw->server.listen_after_bind(); });
  return std::unique_ptr<WebHost>(new WebHost(std::move(impl)));
}

Result<std::unique_ptr<WebHost>> WebHost::Start(const std::string& address, int port,
                                                const WebDocuments::Settings& documents) {
  return Start(address, port, documents, Limits{});
}

WebHost::WebHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is complete, as unique_ptr needs to delete it; that runs Impl's Stop.
WebHost::~WebHost() = default;
int WebHost::Port() const { return impl_->port; }
void WebHost::Stop() { impl_->Stop(); }

}  // namespace mj::server

#pragma once

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace mj::test {

const std::string kBom = "\xEF\xBB\xBF";

// A web host on 127.0.0.1 (ephemeral port) serving documents that the test sets and changes;
// a path it was not given answers 404. Served from its own thread until destroyed.
class LocalWebHost {
 public:
  LocalWebHost() {
    server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      ++hits_[req.path];
      const auto it = docs_.find(req.path);
      if (it == docs_.end()) {
        res.status = 404;
        return;
      }
      res.status = it->second.first;
      res.set_content(it->second.second, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~LocalWebHost() {
    server_.stop();
    thread_.join();
  }
  LocalWebHost(const LocalWebHost&) = delete;
  LocalWebHost& operator=(const LocalWebHost&) = delete;

  // A document stored with its byte-order mark, as the real host keeps them.
  void Serve(const std::string& path, const std::string& json, int status = 200) {
    std::lock_guard lock(mutex_);
    docs_[path] = {status, kBom + json};
  }
  void ServeRaw(const std::string& path, const std::string& body, int status = 200) {
    std::lock_guard lock(mutex_);
    docs_[path] = {status, body};
  }
  int Hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    return hits_[path];
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  std::mutex mutex_;
  std::map<std::string, std::pair<int, std::string>> docs_;
  std::map<std::string, int> hits_;
  int port_ = 0;
  std::thread thread_;
};

// A web host that takes connections and never answers: the kernel completes the TCP handshake
// into the listen queue and nobody reads.
class SilentWebHost {
 public:
  SilentWebHost() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 64);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~SilentWebHost() { ::close(fd_); }
  SilentWebHost(const SilentWebHost&) = delete;
  SilentWebHost& operator=(const SilentWebHost&) = delete;

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace mj::test

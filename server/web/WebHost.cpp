/*
 * Builds three JSON documents up front, binds the port on the caller's thread so that a failure
 * comes back as an Error, and then starts a thread that listens. The handlers refer to strings
 * kept in Impl, so Impl stays at one heap address while its owning pointer moves into the WebHost.
 */
#include "server/web/WebHost.h"

#include <httplib.h>

#include <thread>

namespace mj::server {

class WebHost::Impl {
 public:
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::string version, board, rules;

  // The join happens before the members are destroyed, as the thread still uses server and the
  // strings.
  ~Impl() { Stop(); }
  void Stop() {
    server.stop();
    // After a first join the thread is no longer joinable, so Stop can be called again.
    if (thread.joinable()) thread.join();
  }
};

Result<std::unique_ptr<WebHost>> WebHost::Start(const std::string& address, int port,
                                                const WebDocuments::Settings& documents) {
  auto impl = std::make_unique<Impl>();
  impl->version = WebDocuments::Version(documents);
  impl->board = WebDocuments::Board(documents);
  impl->rules = WebDocuments::Rules();
  auto serve = [](const std::string& body) {
    return [&body](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "application/json; charset=utf-8");
    };
  };
  impl->server.Get("/mahjong/ver.json", serve(impl->version));
  impl->server.Get("/mahjong/board.json", serve(impl->board));
  impl->server.Get("/mahjong/rule.json", serve(impl->rules));
  if (port == 0) {
    impl->port = impl->server.bind_to_any_port(address);
  } else {
    impl->port = impl->server.bind_to_port(address, port) ? port : -1;
  }
  if (impl->port <= 0) {
    return Error("the web host cannot listen on " + address + ":" + std::to_string(port));
  }
  Impl* raw = impl.get();
  impl->thread = std::thread([raw] { raw->server.listen_after_bind(); });
  return std::unique_ptr<WebHost>(new WebHost(std::move(impl)));
}

WebHost::WebHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebHost::~WebHost() = default;
int WebHost::Port() const { return impl_->port; }
void WebHost::Stop() { impl_->Stop(); }

}  // namespace mj::server

#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "net/NetService.h"
#include "wire/ParameterTable.h"

namespace mj {

// The connection, response and event handlers a scene controller keeps on the connection
// service while its scene runs. Added when the scene starts and removed before it is left (or
// destroyed); a removed handler is never called again.
class SceneHandlers {
 public:
  struct Callbacks {
    NetService::ConnectEventHandler connect;
    // Responses carry nothing the scenes use; without one they are ignored.
    NetService::ResponseEventHandler response;
    NetService::EventHandler event;
  };

  SceneHandlers() = default;
  SceneHandlers(const SceneHandlers&) = delete;
  SceneHandlers& operator=(const SceneHandlers&) = delete;
  ~SceneHandlers() { Remove(); }

  // Handlers that call the scene controller's own doEvent and, where it has them, its
  // doConnectEvent and doResponse.
  template <class Scene>
  static Callbacks Calling(Scene& scene) {
    Callbacks c;
    if constexpr (requires { scene.doConnectEvent(true); }) {
      c.connect = [&scene](bool connect) { scene.doConnectEvent(connect); };
    }
    if constexpr (requires(std::uint8_t kind, const ParameterTable& table) {
                    scene.doResponse(kind, table);
                  }) {
      c.response = [&scene](std::uint8_t kind, const ParameterTable& table) {
        scene.doResponse(kind, table);
      };
    }
    c.event = [&scene](std::uint8_t kind, const ParameterTable& table) {
      scene.doEvent(kind, table);
    };
    return c;
  }
  // The connection handler of most scenes: true raises connected, false raises lost.
  static NetService::ConnectEventHandler RaiseFlags(std::atomic<bool>& connected,
                                                    std::atomic<bool>& lost);

  // Replaces any handlers added before.
  void Add(NetService& ps, Callbacks callbacks);
  void Remove();

 private:
  NetService* ps_ = nullptr;
  std::shared_ptr<NetService::ConnectEventHandler> connect_;
  std::shared_ptr<NetService::ResponseEventHandler> response_;
  std::shared_ptr<NetService::EventHandler> event_;
};

}  // namespace mj

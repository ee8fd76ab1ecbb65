/*
 * Registers a scene's three callbacks with a NetService and keeps the shared pointers, so that
 * Remove can hand back the very same ones.
 */
#include "net/SceneHandlers.h"

#include <utility>

namespace mj {

NetService::ConnectEventHandler SceneHandlers::RaiseFlags(std::atomic<bool>& connected,
                                                          std::atomic<bool>& lost) {
  // Captures both flags by reference, so they must outlive the handler. It only ever sets them;
  // clearing is left to their owner.
  return [&connected, &lost](bool connect) { (connect ? connected : lost) = true; };
}

void SceneHandlers::Add(NetService& ps, Callbacks callbacks) {
  Remove();
  ps_ = &ps;
  // Empty callbacks become no-ops, because calling an empty std::function throws.
  if (!callbacks.connect) callbacks.connect = [](bool) {};
  if (!callbacks.response) callbacks.response = [](std::uint8_t, const ParameterTable&) {};
  if (!callbacks.event) callbacks.event = [](std::uint8_t, const ParameterTable&) {};
  connect_ = std::make_shared<NetService::ConnectEventHandler>(std::move(callbacks.connect));
  response_ = std::make_shared<NetService::ResponseEventHandler>(std::move(callbacks.response));
  event_ = std::make_shared<NetService::EventHandler>(std::move(callbacks.event));
  ps.AddConnectEvent(connect_);
  ps.AddResponse(response_);
  ps.AddEvent(event_);
}

void SceneHandlers::Remove() {
  // Makes a second call harmless, including the destructor's after an explicit Remove.
  if (ps_ == nullptr) return;
  ps_->RemoveConnectEvent(connect_);
  ps_->RemoveResponse(response_);
  ps_->RemoveEvent(event_);
  ps_ = nullptr;
  connect_.reset();
  response_.reset();
  event_.reset();
}

}  // namespace mj

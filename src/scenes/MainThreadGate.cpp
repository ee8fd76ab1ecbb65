#include "scenes/MainThreadGate.h"

#include <utility>

#include "engine/Component.h"
#include "engine/Dispatcher.h"
#include "engine/SceneObject.h"
#include "engine/World.h"

namespace mj {

MainThreadGate::MainThreadGate()
    : main_(std::this_thread::get_id()), alive_(std::make_shared<std::atomic<bool>>(true)) {}

MainThreadGate::~MainThreadGate() { *alive_ = false; }

void MainThreadGate::Run(Component& owner, std::function<void()> effect) {
  if (OnMainThread()) {
    effect();
    return;
  }
  owner.world().dispatcher().Post([alive = alive_, &owner, effect = std::move(effect)] {
    // The gate dies with its component, on the main thread, where this runs too.
    if (*alive && !owner.object().isDestroyed()) effect();
  });
}

}  // namespace mj

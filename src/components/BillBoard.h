#pragma once

#include "engine/Component.h"

namespace mj {

// Turns its object to the main camera's rotation on every frame.
class BillBoard : public Cloneable<BillBoard> {
 protected:
  void Awake() override { SetUpdating(true); }
  void Update() override;
};

}  // namespace mj

/*
 * Copies the main camera's rotation, leaving the object as it was without one.
 */
#include "components/BillBoard.h"

#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/World.h"

namespace mj {

void BillBoard::Update() {
  if (const Camera* camera = world().mainCamera()) {
    object().SetRotation(camera->object().rotation());
  }
}

}  // namespace mj

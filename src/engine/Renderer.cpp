/*
 * Joins and leaves the world's renderer registry with enabling, and reports changes only while
 * active and enabled.
 */
#include "engine/Renderer.h"

#include "engine/World.h"

namespace mj {

void Renderer::OnEngineEnable() { world().renderers().Add(*this); }
void Renderer::OnEngineDisable() { world().renderers().Remove(*this); }

void Renderer::Changed() {
  if (isActiveAndEnabled()) {
    world().renderers().MarkChanged();
  }
}

}  // namespace mj

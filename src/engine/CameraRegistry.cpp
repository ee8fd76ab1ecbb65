/*
 * Picks the main camera anew on each request and does the screen and world conversions through a
 * snapshot of it. Nothing is cached, so a changed tag, size or position takes effect at the next
 * call.
 */
#include "engine/CameraRegistry.h"

#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"

namespace mj {

Camera* CameraRegistry::mainCamera() const {
  Camera* best = nullptr;
  bool bestTagged = false;
  for (Camera* c : cameras_.all()) {
    if (!c->isActiveAndEnabled()) {
      continue;
    }
    const bool tagged = c->object().CompareTag("MainCamera");
    // A tag beats no tag, and among equals the lower object id wins, so the order of the list does
    // not decide between objects. With ids 3 untagged, 7 tagged and 5 tagged, best goes from 3 to
    // 7 to 5.
    if (best == nullptr || (tagged && !bestTagged) ||
        (tagged == bestTagged && c->object().id() < best->object().id())) {
      best = c;
      bestTagged = tagged;
    }
  }
  return best;
}

CameraView CameraRegistry::mainView() const {
  CameraView v;
  const Camera* c = mainCamera();
  if (c == nullptr) {
    return v;
  }
  v.present = true;
  v.position = c->object().position();
  v.rotation = c->object().rotation();
  v.orthographicSize = c->orthographicSize();
  v.background = c->backgroundColor();
  return v;
}

Vector3 CameraRegistry::ScreenToWorldPoint(const Screen& screen, Vector2 point) const {
  // Without a main camera this is a default CameraView, so the conversion still gives a usable
  // point.
  const CameraView v = mainView();
  const float w = screen.width() > 0 ? static_cast<float>(screen.width()) : 1.0f;
  const float h = screen.height() > 0 ? static_cast<float>(screen.height()) : 1.0f;
  const float halfH = v.orthographicSize;
  const float halfW = halfH * w / h;
  return {v.position.x + (point.x / w * 2.0f - 1.0f) * halfW,
          v.position.y + (point.y / h * 2.0f - 1.0f) * halfH, v.position.z};
}

Vector2 CameraRegistry::WorldToScreenPoint(const Screen& screen, Vector3 point) const {
  const CameraView v = mainView();
  const float w = screen.width() > 0 ? static_cast<float>(screen.width()) : 1.0f;
  const float h = screen.height() > 0 ? static_cast<float>(screen.height()) : 1.0f;
  // Keeps the divisions below from dividing by zero; the opposite conversion only multiplies and
  // takes the size as it is.
  const float halfH = v.orthographicSize > 0.0f ? v.orthographicSize : 1.0f;
  const float halfW = halfH * w / h;
  return {((point.x - v.position.x) / halfW + 1.0f) * 0.5f * w,
          ((point.y - v.position.y) / halfH + 1.0f) * 0.5f * h};
}

}  // namespace mj

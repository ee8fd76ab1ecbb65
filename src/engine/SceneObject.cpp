/*
 * Keeps the tree of objects and computes their world transforms lazily. Setters change only local
 * values and mark the subtree dirty; the next read of a world value recomputes it, bringing the
 * ancestors up to date first. Ownership runs down the tree through unique_ptr, with top-level
 * objects held by the world, so reparenting moves that pointer from one owner to another. Activity
 * changes and the waking of components are handed to the world, and templates skip both.
 */
#include "engine/SceneObject.h"

#include "engine/Debug.h"
#include "engine/World.h"

namespace mj {

SceneObject::SceneObject(World& world, std::uint64_t id, std::string name, bool isTemplate)
    : world_(&world), id_(id), name_(std::move(name)), template_(isTemplate) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool on) {
  if (activeSelf_ == on) {
    return;
  }
  activeSelf_ = on;
  if (!template_) {
    world_->ApplyActive(*this);
  }
}

void SceneObject::SetLocalPosition(Vector3 p) {
  if (p == localPosition_) {
    return;
  }
  localPosition_ = p;
  MarkTransformDirty();
}

void SceneObject::SetLocalScale(Vector3 s) {
  if (s == localScale_) {
    return;
  }
  localScale_ = s;
  MarkTransformDirty();
}

void SceneObject::SetLocalRotation(Quaternion r) {
  if (r == localRotation_) {
    return;
  }
  localRotation_ = r;
  MarkTransformDirty();
}

// A dirty object always has dirty descendants, so marking can stop at the first dirty one.
void SceneObject::MarkTransformDirty() {
  // Comes before the dirty check: an object still dirty from an earlier change may have become
  // active since, and the renderers must hear of this move too.
  if (!template_ && activeInHierarchy_) {
    world_->renderers().MarkChanged();
  }
  if (worldDirty_) {
    return;
  }
  worldDirty_ = true;
  for (const auto& child : children_) {
    child->MarkTransformDirty();
  }
}

void SceneObject::RecomputeWorldTransform() const {
  if (parent_ == nullptr) {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  } else {
    // Recurses up to the nearest clean ancestor. Without rotation, a parent at x 10 with scale 2
    // and a local x of 3 give a world x of 10 + 2 * 3 = 16.
    parent_->UpdateWorldTransform();
    worldPosition_ = parent_->worldPosition_ + parent_->worldRotation_.Rotate(Vector3::Scale(
                                                   parent_->worldScale_, localPosition_));
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
  }
  worldDirty_ = false;
}

namespace {

// A zero scale has no inverse; using 0 maps a flattened axis to 0 where a division would give
// infinity.
float SafeInverse(float v) { return v == 0.0f ? 0.0f : 1.0f / v; }

Vector3 Unscale(Vector3 v, Vector3 scale) {
  return {v.x * SafeInverse(scale.x), v.y * SafeInverse(scale.y), v.z * SafeInverse(scale.z)};
}

}  // namespace

void SceneObject::SetPosition(Vector3 p) {
  if (parent_ == nullptr) {
    SetLocalPosition(p);
    return;
  }
  SetLocalPosition(parent_->InverseTransformPoint(p));
}

void SceneObject::SetRotation(Quaternion r) {
  if (parent_ == nullptr) {
    SetLocalRotation(r);
    return;
  }
  // The world rotation is parent * local, so the parent's inverse must stand on the left to leave
  // the local part.
  SetLocalRotation(parent_->rotation().Inverse() * r);
}

Vector3 SceneObject::InverseTransformPoint(Vector3 world) const {
  UpdateWorldTransform();
  // Undoes the steps of TransformPoint in reverse order: position, then rotation, then scale.
  return Unscale(worldRotation_.Inverse().Rotate(world - worldPosition_), worldScale_);
}

Vector3 SceneObject::TransformPoint(Vector3 local) const {
  UpdateWorldTransform();
  return worldPosition_ + worldRotation_.Rotate(Vector3::Scale(worldScale_, local));
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
  for (const SceneObject* p = parent_; p != nullptr; p = p->parent_) {
    if (p == &ancestor) {
      return true;
    }
  }
  return false;
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
  if (parent == parent_) {
    return;
  }
  // Otherwise the tree would close into a cycle: the object would own its own ancestor, and walks
  // up parent_ would not end.
  if (parent == this || (parent != nullptr && parent->IsChildOf(*this))) {
    Debug::Log("SceneObject::SetParent: an object cannot become its own descendant");
    return;
  }
  if (parent != nullptr && (parent->world_ != world_ || parent->template_ != template_)) {
    Debug::Log("SceneObject::SetParent: parent is in another world or not of the same kind");
    return;
  }
  if (destroyed_ || (parent != nullptr && parent->destroyed_)) {
    return;
  }
  if (template_ && parent == nullptr) {
    return;  // a template's part stays in its template
  }
  // Read before detaching, while the old parent still counts towards the world transform.
  const Vector3 pos = position();
  const Quaternion rot = rotation();
  const Vector3 scale = lossyScale();

  // Owns the object while it is between two owners.
  std::unique_ptr<SceneObject> self;
  int scene = 0;
  if (parent_ != nullptr) {
    // Keep the scene of the old top-level ancestor when moving to the top.
    const SceneObject* root = parent_;
    while (root->parent_ != nullptr) {
      root = root->parent_;
    }
    scene = root->scene_;
    self = parent_->DetachChild(*this);
  } else {
    scene = scene_;
    self = world_->ReleaseRoot(*this);
  }
  if (!self) {
    return;
  }
  if (parent != nullptr) {
    parent_ = parent;
    parent->children_.push_back(std::move(self));
  } else {
    parent_ = nullptr;
    world_->AdoptRoot(std::move(self), scene);
  }
  worldDirty_ = false;  // so that marking reaches the children
  MarkTransformDirty();
  if (worldPositionStays) {
    if (parent != nullptr) {
      // Takes the new parent's share out of the old world values. Without rotation, a parent at x
      // 10 with scale 2 turns world x 14 and scale 1 into local x (14 - 10) / 2 = 2 and local
      // scale 0.5.
      const Vector3 ps = parent->lossyScale();
      SetLocalPosition(parent->InverseTransformPoint(pos));
      SetLocalRotation(parent->rotation().Inverse() * rot);
      SetLocalScale(Unscale(scale, ps));
    } else {
      SetLocalPosition(pos);
      SetLocalRotation(rot);
      SetLocalScale(scale);
    }
  }
  // The new ancestors may differ in activity from the old ones, so this is settled last, once the
  // transform is final.
  if (!template_) {
    world_->ApplyActive(*this);
  }
}

std::unique_ptr<SceneObject> SceneObject::DetachChild(SceneObject& child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == &child) {
      // Moved out before the erase, which would otherwise destroy the child. The erase keeps the
      // siblings in order, which decides the first match in searches by name.
      std::unique_ptr<SceneObject> owned = std::move(*it);
      children_.erase(it);
      owned->parent_ = nullptr;
      return owned;
    }
  }
  return nullptr;
}

SceneObject* SceneObject::FindChild(std::string_view nameOrPath) const {
  const SceneObject* at = this;
  while (!nameOrPath.empty()) {
    const std::size_t slash = nameOrPath.find('/');
    const std::string_view part = nameOrPath.substr(0, slash);
    // Without a slash the part was the whole rest. npos + 1 wraps to 0, which would look for the
    // same name again one level down, so the rest is emptied instead.
    nameOrPath =
        slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
    const SceneObject* next = nullptr;
    // The first live match is final: with two children named Panel, "Panel/Text" looks only into
    // the first.
    for (const auto& child : at->children_) {
      if (!child->destroyed_ && child->name_ == part) {
        next = child.get();
        break;
      }
    }
    if (next == nullptr) {
      return nullptr;
    }
    at = next;
  }
  // An empty path never leaves the start and gives nullptr, not this object.
  return at == this ? nullptr : const_cast<SceneObject*>(at);
}

SceneObject* SceneObject::FindDescendant(std::string_view name) const {
  for (const auto& child : children_) {
    // A dying child is skipped together with everything below it.
    if (child->destroyed_) {
      continue;
    }
    if (child->name_ == name) {
      return child.get();
    }
    if (SceneObject* found = child->FindDescendant(name)) {
      return found;
    }
  }
  return nullptr;
}

SceneObject& SceneObject::CreateChild(std::string name) {
  std::unique_ptr<SceneObject> owned = world_->NewObject(std::move(name), template_);
  SceneObject& child = *owned;
  child.parent_ = this;
  child.destroyed_ = destroyed_;  // a child of a dying object goes with it
  children_.push_back(std::move(owned));
  if (!template_) {
    // A new object starts with activeInHierarchy_ false, so this runs once its parent is set.
    world_->ApplyActive(child);
  }
  return child;
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
  Component& ref = *c;
  ref.object_ = this;
  ref.destroyed_ = destroyed_;
  components_.push_back(std::move(c));
  // The component is linked and stored before it wakes, so its code can already reach its object.
  // The reference stays valid even if waking adds components and the vector reallocates, as each
  // one lives on the heap.
  if (!template_ && activeInHierarchy_ && !destroyed_) {
    world_->WakeComponent(ref);
  }
}

}  // namespace mj

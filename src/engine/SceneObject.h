#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace mj {

class World;

// An object of a scene: a name, a tag, an active flag, a transform relative to its parent, its
// children and its components. Objects are made by World::CreateObject, CreateChild or
// World::Instantiate and owned by their parent (or by their scene when they have none); pointers
// to an object stay valid until the end of the frame in which it is destroyed.
class SceneObject {
 public:
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  World& world() const { return *world_; }
  // Unique for the life of the world; later objects have larger ids.
  std::uint64_t id() const { return id_; }

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  // Active itself and every ancestor active: only such objects update, draw and get hit.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);
  bool isTemplate() const { return template_; }
  // For Ref<SceneObject>: turns false when the object is freed.
  const LifeToken& life() const { return life_; }
  bool isDestroyed() const { return destroyed_; }

  // Transform, relative to the parent.
  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p);
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s);
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion r);
  Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 deg) { SetLocalRotation(Quaternion::Euler(deg)); }

  // World transform, combined from the parents' (scale is combined component-wise).
  Vector3 position() const {
    UpdateWorldTransform();
    return worldPosition_;
  }
  void SetPosition(Vector3 p);
  Quaternion rotation() const {
    UpdateWorldTransform();
    return worldRotation_;
  }
  void SetRotation(Quaternion r);
  Vector3 lossyScale() const {
    UpdateWorldTransform();
    return worldScale_;
  }
  // Converts a world point into this object's local space (inverse of its world transform).
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformPoint(Vector3 local) const;

  // Hierarchy.
  SceneObject* parent() const { return parent_; }
  // Moves this object under parent (nullptr: to the top of its scene). With worldPositionStays the
  // world position, rotation and scale are kept; otherwise the local ones are.
  void SetParent(SceneObject* parent, bool worldPositionStays = false);
  std::size_t childCount() const { return children_.size(); }
  SceneObject& GetChild(std::size_t i) const { return *children_[i]; }
  std::span<const std::unique_ptr<SceneObject>> children() const { return children_; }
  // The first direct child with this name, or by a path of names ("Panel/Text").
  SceneObject* FindChild(std::string_view nameOrPath) const;
  // The first object with this name anywhere below (depth first), active or not.
  SceneObject* FindDescendant(std::string_view name) const;
  bool IsChildOf(const SceneObject& ancestor) const;
  // Makes a new child (a template's child is a template too).
  SceneObject& CreateChild(std::string name);

  // Components. Adding a component to an active object wakes it at once (see Component).
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    Attach(std::move(owned));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroyed_) {
        return t;
      }
    }
    return nullptr;
  }
  // This object first, then its descendants depth first; inactive ones only when asked.
  // The T on the object named name anywhere below (active or not); nullptr when either is
  // missing.
  template <class T>
  T* FindComponentIn(std::string_view name) const {
    const SceneObject* hit = FindDescendant(name);
    return hit != nullptr ? hit->GetComponent<T>() : nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && !template_) {
      return nullptr;
    }
    if (T* t = GetComponent<T>()) {
      return t;
    }
    for (const auto& child : children_) {
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) {
        return t;
      }
    }
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && !template_) {
      return;
    }
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroyed_) {
        out.push_back(t);
      }
    }
    for (const auto& child : children_) {
      child->GetComponentsInChildren<T>(out, includeInactive);
    }
  }
  std::span<const std::unique_ptr<Component>> components() const { return components_; }

 private:
  friend class World;
  friend class Component;
  friend class Resources;

  SceneObject(World& world, std::uint64_t id, std::string name, bool isTemplate);
  friend std::default_delete<SceneObject>;

  void Attach(std::unique_ptr<Component> c);
  void MarkTransformDirty();
  // Inline, as the draw list asks every renderer's object each frame.
  void UpdateWorldTransform() const {
    if (worldDirty_) {
      RecomputeWorldTransform();
    }
  }
  void RecomputeWorldTransform() const;
  std::unique_ptr<SceneObject> DetachChild(SceneObject& child);

  World* world_;
  LifeToken life_;
  std::uint64_t id_;
  std::string name_;
  std::string tag_ = "Untagged";
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  int scene_ = 0;  // handle of the scene of a top-level object

  Vector3 localPosition_;
  Vector3 localScale_ = Vector3::One();
  Quaternion localRotation_;
  mutable Vector3 worldPosition_;
  mutable Vector3 worldScale_ = Vector3::One();
  mutable Quaternion worldRotation_;
  mutable bool worldDirty_ = true;

  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool template_ = false;
  bool destroyed_ = false;
  std::int32_t destroySlot_ = -1;
};

}  // namespace mj

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"

namespace mj {

class World;
class SceneObject;
class Time;
class Input;
class Component;

// While an object tree is copied, maps each original object and component to its copy, so a
// copied component can point at the copies of what the original pointed at.
class CloneMap {
 public:
  SceneObject* Map(SceneObject* original) const;
  Component* Map(Component* original) const;
  template <class T>
  T* MapAs(T* original) const {
    return static_cast<T*>(Map(static_cast<Component*>(original)));
  }

  void Add(const SceneObject* original, SceneObject* copy) { objects_[original] = copy; }
  void Add(const Component* original, Component* copy) { components_[original] = copy; }

 private:
  std::unordered_map<const SceneObject*, SceneObject*> objects_;
  std::unordered_map<const Component*, Component*> components_;
};

// The base of everything attached to a scene object.
//
// Lifecycle, in this fixed order:
//  1. Awake: once, when the component is added to (or copied onto) an object that is active in
//     the hierarchy; otherwise the first time the object becomes active. Components of a
//     template never wake; their copies do.
//  2. OnEnable: after Awake, and whenever the component becomes enabled on an active object.
//  3. Start: once, at the beginning of the first frame in which the component is enabled on an
//     active object, before any Update of that frame. A component added during a frame starts
//     on the next frame.
//  4. Update: every frame while enabled, active and opted in with SetUpdating(true). Per-frame
//     work is opt-in so that idle objects cost nothing.
//  5. Routines (StartRoutine): stepped after all Updates of the frame.
//  6. OnApplicationFocus / OnApplicationPause: at the beginning of the frame after the backend
//     reported the change, in the order reported, to every awake component of an active object.
//  7. OnDisable: when the component or its object stops being enabled/active, and before
//     OnDestroy.
//  8. OnDestroy: at the end of the frame in which the object or component was destroyed (or when
//     the world is torn down). A destroyed object gets no Update or routine step after the call
//     to Destroy, even within the same frame.
//
// Components must only be touched on the main thread; other threads post to the Dispatcher.
class Component {
 public:
  virtual ~Component() = default;
  Component& operator=(const Component&) = delete;

  SceneObject& object() const { return *object_; }
  World& world() const;
  const Time& time() const;
  const Input& input() const;

  // For Ref<T>: turns false when the component is freed.
  const LifeToken& life() const { return life_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled, and its object active in the hierarchy and not destroyed.
  bool isActiveAndEnabled() const { return live_ && !destroyed_; }

  // Makes a copy for Instantiate. The default returns nullptr: the component is not copied.
  // Derive from Cloneable<T> to copy with T's copy constructor.
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  // Called on a copy after the whole tree was copied, before any copy wakes.
  virtual void OnCloned(const CloneMap& /*map*/) {}

  // Routines advance after Update: step is called once at once, then once per frame until it
  // returns true. They stop when the component is destroyed and are skipped while it is
  // disabled or its object inactive.
  using RoutineId = std::uint32_t;
  RoutineId StartRoutine(std::function<bool()> step);

  // What a routine's step asks for next. A routine that sleeps is no per-frame work: a loop
  // that waits for input wakes for it when it is due (World::SecondsToNextDue).
  class Wait {
   public:
    static Wait Done() { return Wait(kDone, 0.0f); }
    static Wait NextFrame() { return Wait(kNextFrame, 0.0f); }
    // The step runs again in the first frame whose frame time is at least this many seconds
    // past the current one.
    static Wait Seconds(float seconds) { return Wait(kSeconds, seconds); }

   private:
    friend class Component;
    friend class World;
    enum Kind : std::uint8_t { kDone, kNextFrame, kSeconds };
    Wait(Kind kind, float seconds) : kind_(kind), seconds_(seconds) {}
    Kind kind_;
    float seconds_;
  };
  RoutineId StartRoutine(std::function<Wait()> step);
  // Runs action once, in the first frame at least `seconds` of frame time from now; a routine,
  // so StopRoutine cancels it and a disabled component holds it back.
  RoutineId Invoke(std::function<void()> action, float seconds);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();
  bool IsRoutineRunning(RoutineId id) const;

 protected:
  Component() = default;
  // A copy keeps the settings of the original (enabled, updating) but no owner and no lifecycle
  // state: it wakes and starts on its own.
  Component(const Component& other) : enabled_(other.enabled_), updating_(other.updating_) {}

  // Opts in to (or out of) the per-frame Update.
  void SetUpdating(bool on);
  bool updating() const { return updating_; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class SceneObject;
  friend class World;

  // For the engine's own components (joining the registries, letting go of a press or a focus):
  // the world calls them just before OnEnable and OnDisable. Private, so game components can
  // neither call nor chain them; the engine's overrides are final.
  virtual void OnEngineEnable() {}
  virtual void OnEngineDisable() {}

  struct Routine {
    RoutineId id;
    std::function<Wait()> step;
    // Asleep until the world's time reaches dueAt.
    bool sleeping = false;
    double dueAt = 0.0;
  };
  // Files a step's answer; false when the routine is over.
  bool Schedule(Routine& routine, Wait next) const;

  SceneObject* object_ = nullptr;
  LifeToken life_;
  std::vector<Routine> routines_;
  RoutineId lastRoutine_ = 0;
  // Positions in the world's lists, -1 when not listed.
  std::int32_t updateSlot_ = -1;
  std::int32_t startSlot_ = -1;
  std::int32_t routineSlot_ = -1;
  std::int32_t destroySlot_ = -1;
  bool enabled_ = true;
  bool updating_ = false;
  bool awake_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable ran and OnDisable has not
  bool destroyed_ = false;
  bool tornDown_ = false;
};

// Gives a component class a Clone that uses its copy constructor.
template <class Derived, class Base = Component>
class Cloneable : public Base {
 public:
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }

 protected:
  using Base::Base;
};

}  // namespace mj

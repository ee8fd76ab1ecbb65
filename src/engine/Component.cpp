/*
 * Passes a component's state changes on to the world and keeps its routines. Every way of starting
 * a routine ends in the Wait form of StartRoutine, which runs the first step, has Schedule file
 * the answer and only then lists the routine with the world. Until a component is awake, enabling
 * and updating are merely recorded in its flags.
 */
#include "engine/Component.h"

#include <algorithm>
#include <utility>

#include "engine/SceneObject.h"
#include "engine/World.h"

namespace mj {

SceneObject* CloneMap::Map(SceneObject* original) const {
  if (original == nullptr) {
    return nullptr;
  }
  const auto it = objects_.find(original);
  // References outside the copied tree keep pointing at the original.
  return it == objects_.end() ? original : it->second;
}

Component* CloneMap::Map(Component* original) const {
  if (original == nullptr) {
    return nullptr;
  }
  const auto it = components_.find(original);
  return it == components_.end() ? original : it->second;
}

World& Component::world() const { return object_->world(); }
const Time& Component::time() const { return object_->world().time(); }
const Input& Component::input() const { return object_->world().input(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) {
    return;
  }
  // Stored before the checks below, so a template or a component not yet awake keeps the setting,
  // and copies take it over.
  enabled_ = on;
  if (object_ == nullptr || object_->isTemplate() || !awake_ || destroyed_) {
    return;
  }
  if (on) {
    // On an inactive object only the flag changes.
    if (object_->activeInHierarchy()) {
      object_->world().EnableComponent(*this);
    }
  } else {
    object_->world().DisableComponent(*this);
  }
}

void Component::SetUpdating(bool on) {
  updating_ = on;
  if (object_ != nullptr && awake_ && !destroyed_) {
    object_->world().SetUpdating(*this, on);
  }
}

Component::RoutineId Component::StartRoutine(std::function<bool()> step) {
  if (!step) {
    return 0;
  }
  // Adapts the simple form: true from the step ends the routine, false asks for the next frame.
  return StartRoutine(
      [step = std::move(step)]() mutable { return step() ? Wait::Done() : Wait::NextFrame(); });
}

Component::RoutineId Component::StartRoutine(std::function<Wait()> step) {
  if (!step || object_ == nullptr || object_->isTemplate() || destroyed_) {
    return 0;
  }
  // Counts up before use, so the first id is 1 and 0 can stand for no routine started.
  const RoutineId id = ++lastRoutine_;
  // The first step runs at once, like the body of a routine up to its first wait.
  const Wait first = step();
  // The step may have destroyed this very component; its routine must then not be listed.
  if (destroyed_) {
    return id;
  }
  Routine routine{id, std::move(step)};
  // A step that is done at once never enters routines_, though the caller still gets its id.
  if (!Schedule(routine, first)) {
    return id;
  }
  routines_.push_back(std::move(routine));
  object_->world().ListRoutines(*this);
  return id;
}

Component::RoutineId Component::Invoke(std::function<void()> action, float seconds) {
  if (!action) {
    return 0;
  }
  // The first call, made at once by StartRoutine, only asks for the wait; the second runs the
  // action. Even with 0 seconds the action therefore never runs inside Invoke itself.
  bool waited = false;
  return StartRoutine([action = std::move(action), seconds, waited]() mutable {
    if (!waited) {
      waited = true;
      return Wait::Seconds(seconds);
    }
    action();
    return Wait::Done();
  });
}

bool Component::Schedule(Routine& routine, Wait next) const {
  switch (next.kind_) {
    case Wait::kDone:
      return false;
    case Wait::kNextFrame:
      routine.sleeping = false;
      return true;
    case Wait::kSeconds:
      // The due time is absolute: a wait of 2.5 seconds filed at time 10 is due at 12.5.
      routine.sleeping = true;
      // Negative or not a number: the next frame.
      routine.dueAt = object_->world().time().time() +
                      (next.seconds_ > 0.0f ? static_cast<double>(next.seconds_) : 0.0);
      return true;
  }
  return false;
}

void Component::StopRoutine(RoutineId id) {
  std::erase_if(routines_, [id](const Routine& r) { return r.id == id; });
}

void Component::StopAllRoutines() { routines_.clear(); }

bool Component::IsRoutineRunning(RoutineId id) const {
  return std::any_of(routines_.begin(), routines_.end(),
                     [id](const Routine& r) { return r.id == id; });
}

}  // namespace mj

/*
 * Runs the frame loop and owns the object tree. Step polls the backend, delivers events, runs
 * starts, UI, updates, routines and scene requests in that order, frees what was destroyed, and
 * presents a draw list when something visible changed. Destroying sets flags and queues a pointer;
 * RemoveDestroyed later runs the callbacks and frees the memory, so raw pointers held by the
 * frame's loops stay valid. Update, start and routine lists are vectors in which each component
 * stores its own index, and a leaver becomes a null hole until the list is compacted or swapped
 * out.
 */
#include "engine/World.h"

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"

namespace mj {

namespace {

// The scene value of roots that outlive scene changes. As an argument to DestroySceneRoots, a
// negative number instead means every scene, and even then these roots are passed over.
constexpr int kPersistentScene = -1;
// Callbacks run while objects are torn down may destroy or create more; give up after this many
// rounds rather than loop for ever.
constexpr int kMaxTeardownRounds = 16;

// Floats are compared exactly, so the smallest camera movement counts as a new view and causes a
// draw.
bool SameView(const CameraView& a, const CameraView& b) {
  return a.present == b.present && a.position == b.position && a.rotation == b.rotation &&
         a.orthographicSize == b.orthographicSize && a.background == b.background;
}

// Without a data path the result is an empty path, not the bare file name, which would resolve
// against the working directory.
std::filesystem::path PrefsFile(const WorldOptions& o) {
  if (o.dataPath.empty()) {
    return {};
  }
  return o.dataPath / o.prefsFileName;
}

}  // namespace

// Appends item and records its index in slot. A slot of 0 or more means it is already listed, so
// listing twice does no harm.
template <class T>
void World::List(std::vector<T*>& list, std::int32_t& slot, T* item) {
  if (slot >= 0) {
    return;
  }
  slot = static_cast<std::int32_t>(list.size());
  list.push_back(item);
}

// Leaves a null in place of the entry instead of erasing it: the indexes stored by other
// components stay right, and a loop running over the list is not disturbed. Loops over these lists
// must therefore expect nulls.
template <class T>
void World::Unlist(std::vector<T*>& list, std::int32_t& slot) {
  if (slot < 0) {
    return;
  }
  list[static_cast<std::size_t>(slot)] = nullptr;
  slot = -1;
}

// The options are moved into options_ first, so the later members read from options_ and not from
// the emptied parameter.
World::World(Backend& backend, WorldOptions options)
    : backend_(backend),
      options_(std::move(options)),
      prefs_(PrefsFile(options_)),
      application_(*this, options_.dataPath),
      resources_(*this),
      scenes_(*this) {
  screen_.world_ = this;
  // One scene is open from the start, under handle 0.
  scenes_.open_.push_back({0, ""});
}

// Tears down all roots, persistent ones included. OnDestroy may create new roots, hence the
// rounds. The preferences are saved last so that changes made in those callbacks are written too.
World::~World() {
  for (int round = 0; round < kMaxTeardownRounds && !roots_.empty(); ++round) {
    // Last made first, so that what was made on top of something goes before it.
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) {
      MarkDestroyed(**it);
    }
    RemoveDestroyed();
  }
  if (!roots_.empty()) {
    Debug::Log("World: objects kept being created while the world ended");
  }
  prefs_.Save();
}

void World::Step(float dt) {
  // A callback that calls Step would otherwise clear the input and walk the lists while the outer
  // frame is still using them.
  if (inFrame_) {
    Debug::Log("World::Step: already inside a frame");
    return;
  }
  // The frame still runs, with zero time. A NaN or infinity added to the running time would spoil
  // every later due time.
  if (!std::isfinite(dt) || dt < 0.0f) {
    dt = 0.0f;
  }
  inFrame_ = true;
  time_.Advance(dt);

  // frame_ is reused, so the last frame's input must go before polling. The screen size is not
  // reset: it carries over unless the backend writes it.
  frame_.touches.clear();
  frame_.keysDown.clear();
  frame_.text.clear();
  frame_.wheel = 0.0f;
  frame_.appEvents.clear();
  frame_.quit = false;
  frame_.redraw = false;
  backend_.PollInput(frame_);
  // Compared before the new size is stored, while the listeners are called after it, so they
  // already read the new size from the screen.
  const bool resized =
      screen_.width_ != frame_.screenWidth || screen_.height_ != frame_.screenHeight;
  screen_.width_ = frame_.screenWidth;
  screen_.height_ = frame_.screenHeight;
  input_.touches_ = frame_.touches;
  input_.keysDown_ = frame_.keysDown;
  input_.text_ = frame_.text;
  input_.wheel_ = frame_.wheel;
  // Only ever raised here: a later frame without a quit does not take the request back.
  if (frame_.quit) {
    application_.quitRequested_ = true;
  }

  if (resized) {
    screen_.resized.Invoke(screen_.width_, screen_.height_);
  }
  for (const AppEvent& e : frame_.appEvents) {
    DeliverAppEvent(e);
  }
  dispatcher_.RunPending();
  // Starts come before touches and updates, so a component enabled in the last frame is normally
  // started before its first Update.
  RunStarts();
  ui_.Step(input_);
  RunUpdates();
  RunRoutines();
  scenes_.Advance();
  scenes_.ApplyRequests();
  // Freed here, once the loops over starts, updates and routines are done with their raw pointers
  // and the scene requests have been applied.
  RemoveDestroyed();
  // Closes the holes now that no loop runs over the list, and renumbers the slots. With [A, null,
  // C], C moves from index 2 to 1; a stale 2 would make a later Unlist hit the wrong entry.
  if (updateHoles_) {
    std::erase(updates_, nullptr);
    for (std::size_t i = 0; i < updates_.size(); ++i) {
      updates_[i]->updateSlot_ = static_cast<std::int32_t>(i);
    }
    updateHoles_ = false;
  }
  // Comes after the teardown, so changes made in OnDestroy are saved in the same frame, and many
  // changes cost one save.
  if (prefs_.dirty()) {
    prefs_.Save();
  }
  inFrame_ = false;

  const CameraView view = cameras_.mainView();
  // drawList_ still holds the camera and size of the last presented frame, which makes it the
  // reference for what changed. An idle frame skips both the rebuild and Present.
  drewLastFrame_ = framesDrawn_ == 0 || frame_.redraw || renderers_.changed() ||
                   !SameView(view, drawList_.camera) || screen_.width_ != drawList_.screenWidth ||
                   screen_.height_ != drawList_.screenHeight;
  if (drewLastFrame_) {
    renderers_.ClearChanged();
    drawList_.camera = view;
    BuildDrawList();
    ++framesDrawn_;
    backend_.Present(drawList_);
  }
}

// Whether there is work for a next frame now, as opposed to routines that merely sleep. The live
// check also filters the null holes in the lists.
bool World::busy() const {
  const auto live = [](const Component* c) { return c != nullptr && c->live_ && !c->destroyed_; };
  // A sleeping routine is no per-frame work: SecondsToNextDue tells when it is.
  const auto stepping = [&live](const Component* c) {
    return live(c) && std::any_of(c->routines_.begin(), c->routines_.end(),
                                  [](const Component::Routine& r) { return !r.sleeping; });
  };
  return std::any_of(updates_.begin(), updates_.end(), live) ||
         std::any_of(routines_.begin(), routines_.end(), stepping) ||
         std::any_of(startQueue_.begin(), startQueue_.end(), live) || dispatcher_.pending() > 0 ||
         scenes_.busy() || !destroyQueue_.empty() || !componentDestroyQueue_.empty();
}

// The shortest wait among sleeping routines of live components, or no value if there are none. At
// time 10 with routines due at 12.5 and 11 it gives 1; an overdue one gives 0, never a negative
// wait.
std::optional<double> World::SecondsToNextDue() const {
  std::optional<double> next;
  for (const Component* c : routines_) {
    if (c == nullptr || !c->live_ || c->destroyed_) {
      continue;
    }
    for (const Component::Routine& r : c->routines_) {
      if (r.sleeping && r.step) {
        const double left = std::max(0.0, r.dueAt - time_.time());
        next = next ? std::min(*next, left) : left;
      }
    }
  }
  return next;
}

bool World::Due(const Component::Routine& routine) const {
  // Frame times are floats summed into a double: a sleep of 0.3 s stepped as three frames of
  // 0.1 s ends a few nanoseconds short of its due time, and still counts as due.
  constexpr double kSlack = 1e-6;
  return !routine.sleeping || time_.time() + kSlack >= routine.dueAt;
}

// ---- objects ----

std::unique_ptr<SceneObject> World::NewObject(std::string name, bool isTemplate) {
  return std::unique_ptr<SceneObject>(
      new SceneObject(*this, ++lastId_, std::move(name), isTemplate));
}

// Takes ownership but does not activate: the caller runs ApplyActive afterwards, when the object
// is already in its final place.
void World::AdoptRoot(std::unique_ptr<SceneObject> object, int scene) {
  object->scene_ = scene;
  object->parent_ = nullptr;
  roots_.push_back(std::move(object));
}

// Hands ownership of a root to the caller, or returns nullptr if the object is not a root. Erasing
// keeps the order of the others, on which the order of searches depends.
std::unique_ptr<SceneObject> World::ReleaseRoot(SceneObject& object) {
  for (auto it = roots_.begin(); it != roots_.end(); ++it) {
    if (it->get() == &object) {
      std::unique_ptr<SceneObject> owned = std::move(*it);
      roots_.erase(it);
      return owned;
    }
  }
  return nullptr;
}

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
  if (parent != nullptr) {
    return parent->CreateChild(std::move(name));
  }
  std::unique_ptr<SceneObject> owned = NewObject(std::move(name), false);
  SceneObject& object = *owned;
  AdoptRoot(std::move(owned), scenes_.SceneFor(-1));
  ApplyActive(object);
  return object;
}

// Copies a subtree without running any activation: activeInHierarchy_ is not copied, so
// ApplyActive can later wake the result. Destroyed objects and components are left out, as are
// components whose Clone returns null. The map gets each original with its copy, and copies lists
// the new components, an object's own before its children's.
std::unique_ptr<SceneObject> World::CopyTree(const SceneObject& original, CloneMap& map,
                                             std::vector<Component*>& copies) {
  std::unique_ptr<SceneObject> copy = NewObject(original.name_, false);
  copy->tag_ = original.tag_;
  copy->activeSelf_ = original.activeSelf_;
  copy->localPosition_ = original.localPosition_;
  copy->localScale_ = original.localScale_;
  copy->localRotation_ = original.localRotation_;
  map.Add(&original, copy.get());
  for (const auto& c : original.components_) {
    if (c->destroyed_) {
      continue;
    }
    std::unique_ptr<Component> cc = c->Clone();
    if (!cc) {
      continue;
    }
    cc->object_ = copy.get();
    map.Add(c.get(), cc.get());
    copies.push_back(cc.get());
    copy->components_.push_back(std::move(cc));
  }
  copy->children_.reserve(original.children_.size());
  for (const auto& child : original.children_) {
    if (child->destroyed_) {
      continue;
    }
    std::unique_ptr<SceneObject> cc = CopyTree(*child, map, copies);
    cc->parent_ = copy.get();
    copy->children_.push_back(std::move(cc));
  }
  return copy;
}

SceneObject& World::Instantiate(const SceneObject& original, SceneObject* parent) {
  CloneMap map;
  std::vector<Component*> copies;
  std::unique_ptr<SceneObject> copy = CopyTree(original, map, copies);
  // Runs only after the whole tree is copied, so a component that points to another object of the
  // tree finds its copy in the map, wherever it sits. It also comes before any Awake.
  for (Component* c : copies) {
    c->OnCloned(map);
  }
  SceneObject& ref = *copy;
  // A copy is never hung under a template; it becomes a root in that case.
  if (parent != nullptr && !parent->template_) {
    ref.parent_ = parent;
    ref.destroyed_ = parent->destroyed_;
    parent->children_.push_back(std::move(copy));
  } else {
    AdoptRoot(std::move(copy), scenes_.SceneFor(-1));
  }
  if (ref.destroyed_) {
    MarkDestroyed(ref);
  } else {
    ApplyActive(ref);
  }
  return ref;
}

SceneObject* World::Instantiate(std::string_view resourcePath, SceneObject* parent) {
  const SceneObject* original = resources_.Load(resourcePath);
  if (original == nullptr) {
    return nullptr;
  }
  return &Instantiate(*original, parent);
}

void World::Destroy(SceneObject& object) {
  if (object.template_) {
    Debug::Log("World::Destroy: templates belong to the resources and are not destroyed");
    return;
  }
  if (object.world_ != this) {
    return;
  }
  MarkDestroyed(object);
}

// Flags and queues the component. It gets no more updates from now on, but OnDisable, OnDestroy
// and the freeing wait for RemoveDestroyed.
void World::Destroy(Component& component) {
  if (component.object_ == nullptr || component.object_->template_ || component.destroyed_) {
    return;
  }
  component.destroyed_ = true;
  component.destroySlot_ = static_cast<std::int32_t>(componentDestroyQueue_.size());
  componentDestroyQueue_.push_back(&component);
}

// Queues just the top object; descendants are flagged and later freed along with it. An already
// flagged object is not queued again.
void World::MarkDestroyed(SceneObject& object) {
  if (object.destroyed_) {
    return;
  }
  object.destroySlot_ = static_cast<std::int32_t>(destroyQueue_.size());
  destroyQueue_.push_back(&object);
  // The flag covers the subtree at once, so nothing in it updates or gets hit any more.
  objectScratch_.clear();
  objectScratch_.push_back(&object);
  while (!objectScratch_.empty()) {
    SceneObject* o = objectScratch_.back();
    objectScratch_.pop_back();
    o->destroyed_ = true;
    for (const auto& c : o->components_) {
      c->destroyed_ = true;
    }
    for (const auto& child : o->children_) {
      objectScratch_.push_back(child.get());
    }
  }
}

// Persistence belongs to whole trees, so a call on a child keeps its root and everything under
// that root.
void World::DontDestroyOnLoad(SceneObject& object) {
  SceneObject* root = &object;
  while (root->parent_ != nullptr) {
    root = root->parent_;
  }
  if (!root->template_) {
    root->scene_ = kPersistentScene;
  }
}

// Ends a component's life without freeing it: OnDisable if live, OnDestroy if it ever woke, then
// removal from every list that could still point to it. The caller frees the memory afterwards.
void World::TearDownComponent(Component& c) {
  if (c.tornDown_) {
    return;
  }
  c.destroyed_ = true;
  if (c.live_) {
    DisableComponent(c);
  }
  if (c.awake_) {
    // Set before the callback, so that a teardown reached again from within OnDestroy returns at
    // once.
    c.tornDown_ = true;
    c.OnDestroy();
  }
  c.tornDown_ = true;
  c.routines_.clear();
  Unlist(updates_, c.updateSlot_);
  updateHoles_ = true;
  Unlist(startQueue_, c.startSlot_);
  Unlist(routines_, c.routineSlot_);
  // Blanks the queue entry, so RemoveDestroyed does not follow a pointer to a freed component.
  if (c.destroySlot_ >= 0) {
    componentDestroyQueue_[static_cast<std::size_t>(c.destroySlot_)] = nullptr;
    c.destroySlot_ = -1;
  }
  ui_.Forget(c);
}

void World::FreeObject(SceneObject& object) {
  // OnDisable for the whole subtree, then OnDestroy; callbacks may add to the subtree, so repeat
  // until a round finds nothing new.
  for (int round = 0; round < kMaxTeardownRounds; ++round) {
    objectScratch_.clear();
    objectScratch_.push_back(&object);
    // The vector grows while it is walked, so this goes by index; an iterator would be invalidated
    // by push_back.
    for (std::size_t i = 0; i < objectScratch_.size(); ++i) {
      for (const auto& child : objectScratch_[i]->children_) {
        objectScratch_.push_back(child.get());
      }
    }
    scratch_.clear();
    for (SceneObject* o : objectScratch_) {
      o->destroyed_ = true;
      // A descendant destroyed on its own earlier has its own queue entry. Left in place, that
      // entry would be visited after the subtree is freed.
      if (o->destroySlot_ >= 0) {
        destroyQueue_[static_cast<std::size_t>(o->destroySlot_)] = nullptr;
        o->destroySlot_ = -1;
      }
      for (const auto& c : o->components_) {
        if (!c->tornDown_) {
          scratch_.push_back(c.get());
        }
      }
    }
    if (scratch_.empty()) {
      break;
    }
    // Callbacks run from a local copy, because scratch_ is shared with other methods.
    const std::vector<Component*> batch = scratch_;
    for (Component* c : batch) {
      c->destroyed_ = true;
      if (c->live_) {
        DisableComponent(*c);
      }
    }
    for (Component* c : batch) {
      TearDownComponent(*c);
    }
  }
  std::unique_ptr<SceneObject> owned =
      object.parent_ != nullptr ? object.parent_->DetachChild(object) : ReleaseRoot(object);
  // owned goes out of scope here and frees the subtree.
}

// Components go first, then objects. Both loops check the size afresh and go by index, since
// callbacks may destroy more and so append to the queues; components queued while objects are
// freed wait for the next round.
void World::RemoveDestroyed() {
  for (int round = 0; round < kMaxTeardownRounds; ++round) {
    if (componentDestroyQueue_.empty() && destroyQueue_.empty()) {
      return;
    }
    for (std::size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
      Component* c = componentDestroyQueue_[i];
      if (c == nullptr) {
        continue;
      }
      // Read before the teardown and the erase, because erasing the owning pointer frees c.
      SceneObject* owner = c->object_;
      TearDownComponent(*c);
      auto& list = owner->components_;
      for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == c) {
          list.erase(it);
          break;
        }
      }
    }
    componentDestroyQueue_.clear();
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
      SceneObject* o = destroyQueue_[i];
      if (o == nullptr) {
        continue;
      }
      FreeObject(*o);
    }
    destroyQueue_.clear();
  }
}

// Only marks the roots; the freeing is left to RemoveDestroyed. Persistent roots are skipped for
// any argument.
void World::DestroySceneRoots(int scene) {
  for (const auto& root : roots_) {
    if (root->scene_ != kPersistentScene && (scene < 0 || root->scene_ == scene)) {
      MarkDestroyed(*root);
    }
  }
}

// ---- lifecycle ----

void World::ApplyActive(SceneObject& object) {
  // Brings activeInHierarchy_ in line with the parent and activeSelf_, then wakes, enables or
  // disables components accordingly. An object switched on under an inactive parent stays
  // inactive. If nothing changes the subtree is not visited.
  if (object.destroyed_ || object.template_) {
    return;
  }
  const bool parentActive = object.parent_ == nullptr || object.parent_->activeInHierarchy_;
  const bool now = parentActive && object.activeSelf_;
  if (now == object.activeInHierarchy_) {
    return;
  }
  object.activeInHierarchy_ = now;
  // By index, because Awake or OnEnable may add components to this object and reallocate the
  // vector.
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (c.destroyed_) {
      continue;
    }
    if (now) {
      if (!c.awake_) {
        WakeComponent(c);
      } else if (c.enabled_) {
        EnableComponent(c);
      }
    } else {
      DisableComponent(c);
    }
    if (object.activeInHierarchy_ != now) {
      return;  // a callback flipped the object again; that call finished the job
    }
  }
  // Children follow the object's own components. Each reads the parent's current state, so a flip
  // made by a sibling's callback is taken into account.
  for (std::size_t i = 0; i < object.children_.size(); ++i) {
    ApplyActive(*object.children_[i]);
  }
}

// Runs Awake once in a component's life. Awake may destroy the component or deactivate its object,
// so both are checked again before enabling.
void World::WakeComponent(Component& c) {
  if (!c.awake_) {
    c.awake_ = true;
    c.Awake();
    if (c.destroyed_) {
      return;
    }
    if (c.updating_) {
      SetUpdating(c, true);
    }
  }
  if (c.enabled_ && c.object_->activeInHierarchy_) {
    EnableComponent(c);
  }
}

// live_ is set before the callbacks, so enabling again from within them does nothing. Start is not
// called here but queued for RunStarts, unless OnEnable has already disabled the component.
void World::EnableComponent(Component& c) {
  if (c.live_ || c.destroyed_ || !c.awake_) {
    return;
  }
  c.live_ = true;
  c.OnEngineEnable();
  c.OnEnable();
  if (!c.started_ && c.live_) {
    List(startQueue_, c.startSlot_, &c);
  }
}

// The engine's hook runs before OnDisable, so a Selectable, for one, has already let go of its
// press when OnDisable runs. Routines are not removed here; RunRoutines passes over components
// that are not live.
void World::DisableComponent(Component& c) {
  if (!c.live_) {
    return;
  }
  c.live_ = false;
  c.OnEngineDisable();
  c.OnDisable();
}

void World::SetUpdating(Component& c, bool on) {
  if (on) {
    if (!c.destroyed_) {
      List(updates_, c.updateSlot_, &c);
    }
  } else if (c.updateSlot_ >= 0) {
    Unlist(updates_, c.updateSlot_);
    updateHoles_ = true;
  }
}

void World::ListRoutines(Component& c) { List(routines_, c.routineSlot_, &c); }

// Swaps the queue out first, so components enabled by a Start go into the fresh queue and wait for
// the next frame.
void World::RunStarts() {
  if (startQueue_.empty()) {
    return;
  }
  startRunning_.clear();
  startRunning_.swap(startQueue_);
  for (Component* c : startRunning_) {
    if (c != nullptr) {
      // The old index refers to the swapped-out vector. Kept, it would stop the component from
      // being queued again, or let Unlist blank a foreign entry in the new queue.
      c->startSlot_ = -1;
    }
  }
  for (Component* c : startRunning_) {
    // Disabled meanwhile: it is queued again when enabled.
    if (c == nullptr || c->started_ || !c->isActiveAndEnabled()) {
      continue;
    }
    c->started_ = true;
    c->Start();
  }
  startRunning_.clear();
}

void World::RunUpdates() {
  // The count is fixed up front: components listed during the loop first update in the next frame.
  // One that is switched off and on again moves to the end of the list.
  const std::size_t n = updates_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = updates_[i];
    if (c != nullptr && c->started_ && c->live_ && !c->destroyed_) {
      c->Update();
    }
  }
}

// Runs each due routine of the live components at most once per frame. Components listed during
// the loop wait for the next frame.
void World::RunRoutines() {
  const std::size_t n = routines_.size();
  bool compact = false;
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = routines_[i];
    if (c == nullptr) {
      compact = true;  // left by a destroyed component
      continue;
    }
    if (!c->live_ || c->destroyed_) {
      continue;
    }
    // Goes by a snapshot of ids, since a step may start or stop routines and so shift the vector.
    // Routines started meanwhile are not in the snapshot and first run in the next frame.
    routineIds_.clear();
    for (const auto& r : c->routines_) {
      routineIds_.push_back(r.id);
    }
    for (const Component::RoutineId id : routineIds_) {
      auto find = [c, id] {
        return std::find_if(c->routines_.begin(), c->routines_.end(),
                            [id](const Component::Routine& r) { return r.id == id; });
      };
      auto it = find();
      if (it == c->routines_.end() || !it->step || !Due(*it)) {
        continue;
      }
      // Moved out while it runs: the step may start or stop routines of its own component.
      std::function<Component::Wait()> step = std::move(it->step);
      const Component::Wait next = step();
      // Looked up again, because the step may have moved or erased the entry.
      it = find();
      if (it == c->routines_.end()) {
        continue;  // stopped by itself
      }
      // Schedule stores the next wait and says whether the routine goes on; only then does it get
      // its step back.
      if (c->Schedule(*it, next)) {
        it->step = std::move(step);
      } else {
        c->routines_.erase(it);
      }
      if (!c->live_ || c->destroyed_) {
        break;
      }
    }
    compact = compact || c->routines_.empty();
  }
  if (compact) {
    // Tests for emptiness again, so a component that gained a routine meanwhile stays listed. The
    // slots are then renumbered to match the closed-up list.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
      Component* c = routines_[i];
      if (c != nullptr && c->routines_.empty()) {
        Unlist(routines_, c->routineSlot_);
      }
    }
    std::erase(routines_, nullptr);
    for (std::size_t i = 0; i < routines_.size(); ++i) {
      routines_[i]->routineSlot_ = static_cast<std::int32_t>(i);
    }
  }
}

// Updates the application state first, then collects the live components of active objects and
// tells each of them, so callbacks cannot disturb the walk over the tree.
void World::DeliverAppEvent(const AppEvent& e) {
  if (e.kind == AppEventKind::Pause) {
    application_.paused_ = e.value;
    if (e.value) {
      prefs_.Save();  // a paused app may be killed without another word
    }
  } else {
    application_.focused_ = e.value;
  }
  scratch_.clear();
  objectScratch_.clear();
  for (const auto& root : roots_) {
    objectScratch_.push_back(root.get());
  }
  for (std::size_t i = 0; i < objectScratch_.size(); ++i) {
    SceneObject* o = objectScratch_[i];
    if (!o->activeInHierarchy_ || o->destroyed_) {
      continue;
    }
    for (const auto& c : o->components_) {
      if (c->live_ && !c->destroyed_) {
        scratch_.push_back(c.get());
      }
    }
    for (const auto& child : o->children_) {
      objectScratch_.push_back(child.get());
    }
  }
  const std::vector<Component*> targets = scratch_;
  for (Component* c : targets) {
    // An earlier target may have destroyed this one; its memory is still there, as freeing waits
    // for RemoveDestroyed.
    if (c->destroyed_) {
      continue;
    }
    if (e.kind == AppEventKind::Pause) {
      c->OnApplicationPause(e.value);
    } else {
      c->OnApplicationFocus(e.value);
    }
  }
}

// ---- queries ----

namespace {

// Depth first, the object itself before its children. A destroyed object hides its whole subtree,
// and so does an inactive one unless includeInactive is set.
SceneObject* FindIn(SceneObject& o, std::string_view name, bool includeInactive) {
  if (o.isDestroyed() || (!includeInactive && !o.activeInHierarchy())) {
    return nullptr;
  }
  if (o.name() == name) {
    return &o;
  }
  for (const auto& child : o.children()) {
    if (SceneObject* found = FindIn(*child, name, includeInactive)) {
      return found;
    }
  }
  return nullptr;
}

// A plain name is searched at any depth, while a path must start at a root: "A/B/C" looks for
// "B/C" under roots named "A". If one such root lacks the rest, the next root of the same name is
// tried.
SceneObject* FindPath(std::span<const std::unique_ptr<SceneObject>> roots, std::string_view path,
                      bool includeInactive) {
  const std::size_t slash = path.find('/');
  if (slash == std::string_view::npos) {
    for (const auto& root : roots) {
      if (SceneObject* found = FindIn(*root, path, includeInactive)) {
        return found;
      }
    }
    return nullptr;
  }
  const std::string_view first = path.substr(0, slash);
  const std::string_view rest = path.substr(slash + 1);
  for (const auto& root : roots) {
    if (root->isDestroyed() || root->name() != first) {
      continue;
    }
    SceneObject* found = root->FindChild(rest);
    if (found != nullptr && (includeInactive || found->activeInHierarchy())) {
      return found;
    }
  }
  return nullptr;
}

// Appends matches, parents before children, skipping inactive subtrees. With firstOnly, out must
// be empty on entry, since any entry in it ends the search.
void CollectTagged(SceneObject& o, std::string_view tag, std::vector<SceneObject*>& out,
                   bool firstOnly) {
  if (o.isDestroyed() || !o.activeInHierarchy()) {
    return;
  }
  if (o.CompareTag(tag)) {
    out.push_back(&o);
    if (firstOnly) {
      return;
    }
  }
  for (const auto& child : o.children()) {
    CollectTagged(*child, tag, out, firstOnly);
    if (firstOnly && !out.empty()) {
      return;
    }
  }
}

}  // namespace

SceneObject* World::Find(std::string_view nameOrPath) const {
  return FindPath(roots_, nameOrPath, false);
}

SceneObject* World::FindIncludingInactive(std::string_view nameOrPath) const {
  return FindPath(roots_, nameOrPath, true);
}

SceneObject* World::FindWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (const auto& root : roots_) {
    CollectTagged(*root, tag, out, true);
    if (!out.empty()) {
      return out.front();
    }
  }
  return nullptr;
}

std::vector<SceneObject*> World::FindObjectsWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (const auto& root : roots_) {
    CollectTagged(*root, tag, out, false);
  }
  return out;
}

// The name comes from the root, as only its scene_ is consulted. Templates, persistent objects and
// roots whose scene is not in the open list give an empty string.
std::string World::SceneOf(const SceneObject& object) const {
  const SceneObject* root = &object;
  while (root->parent_ != nullptr) {
    root = root->parent_;
  }
  if (root->template_ || root->scene_ == kPersistentScene) {
    return {};
  }
  for (const auto& s : scenes_.open_) {
    if (s.handle == root->scene_) {
      return s.name;
    }
  }
  return {};
}

// ---- drawing ----

void World::BuildDrawList() {
  // Step compares these sizes with the screen's in the following frames to decide whether to draw
  // again.
  drawList_.screenWidth = screen_.width_;
  drawList_.screenHeight = screen_.height_;
  renderers_.Collect(drawList_.items);
}

}  // namespace mj

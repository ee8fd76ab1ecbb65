#pragma once

// The engine's context: one World holds a running game's objects and services (time, input,
// screen, preferences, resources, scenes, dispatcher) and steps frames over a Backend. Nothing of
// it is process-wide, so a test makes a fresh world in one line.
//
// Usage, on the headless backend:
//
//   #include "engine/SpriteRenderer.h"
//   #include "engine/headless/HeadlessRunner.h"
//
//   class Spinner : public mj::Component {
//    protected:
//     void Start() override { SetUpdating(true); }  // per-frame work is opt-in
//     void Update() override {
//       angle += 90.0f * time().deltaTime();
//       object().SetLocalEulerAngles({0, 0, angle});
//     }
//    public:
//     float angle = 0;
//   };
//
//   mj::HeadlessRunner run;                          // backend + world, data dir in a temp folder
//   mj::World& world = run.world();
//   mj::SceneObject& box = world.CreateObject("box");
//   box.AddComponent<mj::SpriteRenderer>("white");
//   auto& spin = box.AddComponent<Spinner>();
//   run.Step(0.5f);                                  // one frame of 0.5 s: Start, then Update
//   // spin.angle == 45; run.backend().lastDrawList() holds the sprite
//
//   // Templates by resource path, copied with Instantiate; Destroy takes effect at frame end.
//   mj::SceneObject& t = world.resources().CreateTemplate("Prefabs/Card/WanStandCard5");
//   t.CreateChild("color").AddComponent<mj::SpriteRenderer>("wan5");
//   mj::SceneObject* card = world.Instantiate("Prefabs/Card/WanStandCard5", &box);
//   mj::Ref<mj::SceneObject> held = card;            // turns null once the card is freed
//   world.Destroy(*card);
//   run.Step();                                      // now held is null
//
//   // A test drives input and reads back what happened:
//   run.TapWorld({0, 0}); run.Steps(2);              // a touch begins, then ends: a click
//   run.backend().PressBack(); run.backend().SetPaused(true); run.Step();
//   run.backend().Texts(); run.backend().PlayedClips(); run.backend().openedUrls();
//
//   // A routine may sleep (return Component::Wait::Seconds) or run once later (Invoke):
//   spin.Invoke([&spin] { spin.angle = 0; }, 0.3f);
//   world.SecondsToNextDue();                        // 0.3: a waiting loop wakes for it
//
// A frame (Step) runs in this order:
//   1. the frame time is advanced and the backend's input for the frame is read;
//   2. focus and pause reports reach OnApplicationFocus / OnApplicationPause;
//   3. effects posted to the dispatcher run;
//   4. Start of every component that has not started;
//   5. touches reach the UI controls (press, drag, click; the focused text entry types), through
//      the UiRouter;
//   6. Update of every component that opted in, in the order they opted in;
//   7. routines step;
//   8. asynchronous scene loads advance;
//   9. end of frame: scene loads are applied, destroyed objects are removed (OnDisable,
//      OnDestroy), changed preferences are saved;
//  10. the draw list is built (from the RendererRegistry) and presented, when anything drawn
//      changed: a renderer joined or left or changed what it draws, an object moved, the camera
//      or the screen size changed, or the backend lost its picture. Otherwise the last picture
//      stands and the frame costs no drawing.
//
// A loop that steps frames may wait for input instead of stepping while the world is idle():
// nothing changed on screen in the last frame and nothing asks for per-frame work.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Application.h"
#include "engine/Backend.h"
#include "engine/CameraRegistry.h"
#include "engine/ColliderRegistry.h"
#include "engine/Dispatcher.h"
#include "engine/DrawList.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/RendererRegistry.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/SceneRegistry.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/UiRouter.h"

namespace mj {

class Camera;

struct WorldOptions {
  // The persistent data directory; empty keeps preferences in memory only.
  std::filesystem::path dataPath;
  // The preferences file inside the data directory.
  std::string prefsFileName = "prefs.json";
};

class World {
 public:
  explicit World(Backend& backend, WorldOptions options = {});
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  // Destroys every object (OnDisable, OnDestroy) and saves the preferences.
  ~World();

  // Runs one frame of dt seconds (negative or non-finite counts as 0). Not reentrant.
  void Step(float dt);
  bool inFrame() const { return inFrame_; }

  // Whether the last frame presented a new picture.
  bool drewLastFrame() const { return drewLastFrame_; }
  // Frames presented so far.
  std::uint64_t framesDrawn() const { return framesDrawn_; }
  // Whether the next frame has work of its own, with no input: a component updates every frame,
  // a routine runs, a component waits to start, an effect was posted, a scene is loading or
  // objects wait to be removed.
  bool busy() const;
  // Nothing moved on screen in the last frame and the next one has no work of its own: a loop
  // may wait for input (or a posted effect) before stepping again, though no longer than
  // SecondsToNextDue.
  bool idle() const { return !drewLastFrame_ && !busy(); }
  // Frame time from now until the earliest sleeping routine is due (0 when one is overdue);
  // none when no routine of a live component sleeps. A routine that sleeps is not busy().
  std::optional<double> SecondsToNextDue() const;

  // A new active object at the top of the active scene, or under parent.
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  // A copy of original's tree (a template or a live object), independent of it; the copy wakes
  // if it ends up active. Under parent, or at the top of the active scene.
  SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  // Loads the template at resourcePath and copies it; nullptr when there is none.
  SceneObject* Instantiate(std::string_view resourcePath, SceneObject* parent = nullptr);
  // Removes the object and its children at the end of the frame. It gets no more updates from
  // now on. Destroying twice is harmless.
  void Destroy(SceneObject& object);
  void Destroy(Component& component);
  // Keeps a top-level object (and its children) when scenes are replaced.
  void DontDestroyOnLoad(SceneObject& object);

  // The first active object with this name (or "a/b" path of names from a top-level object).
  SceneObject* Find(std::string_view nameOrPath) const;
  // Like Find, inactive objects included.
  SceneObject* FindIncludingInactive(std::string_view nameOrPath) const;
  // The first active object with this tag; all of them.
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
  // The first active component of type T anywhere.
  template <class T>
  T* FindObjectOfType() const {
    for (const auto& root : roots_) {
      if (T* t = root->GetComponentInChildren<T>()) {
        return t;
      }
    }
    return nullptr;
  }
  // Top-level objects of every open scene, in creation order.
  std::span<const std::unique_ptr<SceneObject>> rootObjects() const { return roots_; }
  // The scene a top-level object belongs to ("" for DontDestroyOnLoad objects).
  std::string SceneOf(const SceneObject& object) const;

  Camera* mainCamera() const { return cameras_.mainCamera(); }
  // Screen pixels (origin bottom left) to world units through the main camera, and back; without
  // a camera, through a default one at the origin with half-height 5.
  Vector3 ScreenToWorldPoint(Vector2 screen) const {
    return cameras_.ScreenToWorldPoint(screen_, screen);
  }
  Vector2 WorldToScreenPoint(Vector3 world) const {
    return cameras_.WorldToScreenPoint(screen_, world);
  }

  const Time& time() const { return time_; }
  const Input& input() const { return input_; }
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  PlayerPrefs& prefs() { return prefs_; }
  Resources& resources() { return resources_; }
  Application& application() { return application_; }
  const Application& application() const { return application_; }
  SceneRegistry& scenes() { return scenes_; }
  Dispatcher& dispatcher() { return dispatcher_; }
  Backend& backend() { return backend_; }

  // The UI's touch capture, keyboard focus and open drop-down.
  UiRouter& ui() { return ui_; }
  const UiRouter& ui() const { return ui_; }
  // The engine components that are enabled on active objects: what draws, what touches and rays
  // hit, and what looks at the scene.
  RendererRegistry& renderers() { return renderers_; }
  const RendererRegistry& renderers() const { return renderers_; }
  ColliderRegistry& colliders() { return colliders_; }
  const ColliderRegistry& colliders() const { return colliders_; }
  CameraRegistry& cameras() { return cameras_; }
  const CameraRegistry& cameras() const { return cameras_; }

  // The draw list of the last frame (also what the backend was given).
  const DrawList& drawList() const { return drawList_; }

 private:
  // The other halves of the tree and the lifecycle: a component enables, disables, opts in to
  // updates and lists routines; an object wakes, (de)activates and moves between parents and the
  // top level; the scene registry removes a scene's objects; resources make template objects.
  friend class Component;
  friend class SceneObject;
  friend class SceneRegistry;
  friend class Resources;
  // Takes its mixer id from the world's counter, and nothing else.
  friend class AudioSource;

  std::unique_ptr<SceneObject> NewObject(std::string name, bool isTemplate);
  void AdoptRoot(std::unique_ptr<SceneObject> object, int scene);
  std::unique_ptr<SceneObject> ReleaseRoot(SceneObject& object);
  std::unique_ptr<SceneObject> CopyTree(const SceneObject& original, CloneMap& map,
                                        std::vector<Component*>& copies);
  void WakeComponent(Component& c);
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void ApplyActive(SceneObject& object);
  void MarkDestroyed(SceneObject& object);
  void RemoveDestroyed();
  void FreeObject(SceneObject& object);
  void TearDownComponent(Component& c);
  void DestroySceneRoots(int scene);
  void SetUpdating(Component& c, bool on);
  void ListRoutines(Component& c);
  void RunStarts();
  void RunUpdates();
  void RunRoutines();
  bool Due(const Component::Routine& routine) const;
  void DeliverAppEvent(const AppEvent& e);
  void BuildDrawList();
  std::uint64_t NewAudioSourceId() { return ++lastAudioSource_; }

  // Lists whose order matters leave holes (nullptr) that are compacted later.
  template <class T>
  static void Unlist(std::vector<T*>& list, std::int32_t& slot);
  template <class T>
  static void List(std::vector<T*>& list, std::int32_t& slot, T* item);

  Backend& backend_;
  WorldOptions options_;
  Time time_;
  Input input_;
  Screen screen_;
  PlayerPrefs prefs_;
  Application application_;
  Dispatcher dispatcher_;
  Resources resources_;
  SceneRegistry scenes_;
  // Before the objects, so that they outlast them.
  UiRouter ui_{*this};
  RendererRegistry renderers_;
  ColliderRegistry colliders_;
  CameraRegistry cameras_;

  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::uint64_t lastId_ = 0;
  std::uint64_t lastAudioSource_ = 0;
  bool inFrame_ = false;

  FrameInput frame_;
  std::vector<Component*> updates_;       // opted-in components; nullptr holes until compacted
  std::vector<Component*> startQueue_;    // awake but not started
  std::vector<Component*> startRunning_;  // the ones starting this frame
  std::vector<Component*> routines_;      // components with routines
  std::vector<SceneObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  bool updateHoles_ = false;

  std::vector<Component*> scratch_;
  std::vector<SceneObject*> objectScratch_;
  std::vector<Component::RoutineId> routineIds_;

  DrawList drawList_;
  bool drewLastFrame_ = false;
  std::uint64_t framesDrawn_ = 0;
};

}  // namespace mj

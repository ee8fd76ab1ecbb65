/*
 * These tests pin down when the engine calls component hooks, steps routines and clears
 * references. Most build a small tree in a HeadlessRunner, advance it frame by frame with Step,
 * and compare a log or counter with the exact expected sequence. Creation and activation take
 * effect at once, while destruction is only requested and carried out at the end of the frame. The
 * later cases change the tree from inside hooks and check that templates stay asleep while their
 * copies wake.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/InputField.h"
#include "engine/SceneObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"

namespace mj {
namespace {

// Writes every hook it receives into a shared log as "name:Hook".
class Recorder : public Cloneable<Recorder> {
 public:
  // The log is borrowed and must outlive the component, because OnDisable and OnDestroy still
  // write to it during removal or world teardown. Passing false for opted keeps Update out of the
  // log.
  Recorder(std::vector<std::string>* log, std::string name, bool opted = true)
      : log_(log), name_(std::move(name)) {
    SetUpdating(opted);
  }
  std::function<void()> onUpdate;
  int updates = 0;

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    ++updates;
    // The note is written before the callback runs, so hooks that the callback triggers appear
    // after this Update in the log.
    Note("Update");
    if (onUpdate) {
      onUpdate();
    }
  }
  void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
  void OnApplicationFocus(bool f) override { Note(f ? "Focus" : "Blur"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* hook) { log_->push_back(name_ + ":" + hook); }
  std::vector<std::string>* log_;
  std::string name_;
};

using Log = std::vector<std::string>;

// What a game component could reach of the engine's own hooks, asked from inside the class, so
// that protected members count as reachable.
template <class Base>
class GameComponent : public Base {
 public:
  // Making the check a template on T turns an unreachable hook into false instead of a compile
  // error. T defaults to the class itself because protected members can only be reached through an
  // object of the derived type.
  template <class T = GameComponent>
  static constexpr bool kReachesEnableHooks = requires(T& t) {
    t.OnEngineEnable();
  }
  || requires(T& t) { t.OnEngineDisable(); };
  template <class T = GameComponent>
  static constexpr bool kReachesControlHook = requires(T& t) {
    t.OnControlDisable();
  };
};

// These checks run at compile time, so exposing an engine hook to derived components breaks the
// build.
static_assert(!GameComponent<Component>::kReachesEnableHooks<>);
static_assert(!GameComponent<SpriteRenderer>::kReachesEnableHooks<>);
static_assert(!GameComponent<Selectable>::kReachesEnableHooks<>);
static_assert(!GameComponent<Selectable>::kReachesControlHook<>);
static_assert(!GameComponent<InputField>::kReachesControlHook<>);

TEST(EngineLifecycle, HooksRunInTheDocumentedOrder) {
  Log log;
  {
    HeadlessRunner run;
    SceneObject& o = run.world().CreateObject("o");
    o.AddComponent<Recorder>(&log, "a");
    EXPECT_EQ(log, (Log{"a:Awake", "a:OnEnable"}));  // at once on an active object
    run.Step();
    run.Step();
    // The object gets no third Update although another Step follows: that frame only delivers
    // OnDisable and OnDestroy.
    run.world().Destroy(o);
    EXPECT_EQ(log.size(), 5u);  // removal waits for the end of the frame
    run.Step();
  }
  // Checked after the runner is gone, which also shows that world teardown does not repeat the
  // hooks of an object already removed.
  EXPECT_EQ(log, (Log{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:Update", "a:OnDisable",
                      "a:OnDestroy"}));
}

TEST(EngineLifecycle, StartRunsBeforeTheFirstUpdateEvenWhenAddedMidFrame) {
  Log log;
  HeadlessRunner run;
  SceneObject& o = run.world().CreateObject("o");
  auto& a = o.AddComponent<Recorder>(&log, "a");
  Recorder* late = nullptr;
  a.onUpdate = [&] {
    // The guard makes b only once, since a's Update runs again on the second frame.
    if (late == nullptr) {
      late = &o.AddComponent<Recorder>(&log, "b");
    }
  };
  run.Step();
  // b was made during a's Update: it starts on the next frame and only then updates.
  EXPECT_EQ(log, (Log{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "b:Awake", "b:OnEnable"}));
  log.clear();
  run.Step();
  // Pending Starts run before the frame's Updates, so b:Start comes ahead of a:Update even though
  // a was added first.
  EXPECT_EQ(log, (Log{"b:Start", "a:Update", "b:Update"}));
}

TEST(EngineLifecycle, DestroyedObjectGetsNoMoreUpdatesNotEvenLaterThisFrame) {
  Log log;
  HeadlessRunner run;
  SceneObject& killer = run.world().CreateObject("killer");
  SceneObject& victim = run.world().CreateObject("victim");
  SceneObject& child = victim.CreateChild("child");
  auto& k = killer.AddComponent<Recorder>(&log, "k");
  victim.AddComponent<Recorder>(&log, "v");
  child.AddComponent<Recorder>(&log, "c");
  // This frame gets the Starts out of the way, so the log cleared below holds only what the
  // destruction causes.
  run.Step();
  // Destroy disables the whole subtree first, parent before child, and only then sends OnDestroy
  // in the same order.
  k.onUpdate = [&] { run.world().Destroy(victim); };
  log.clear();
  run.Step();
  // The victim and its child come after the killer in the update order, yet get no update.
  EXPECT_EQ(log, (Log{"k:Update", "v:OnDisable", "c:OnDisable", "v:OnDestroy", "c:OnDestroy"}));
  EXPECT_EQ(run.world().FindIncludingInactive("victim"), nullptr);
  EXPECT_EQ(run.world().rootObjects().size(), 1u);
  // The callback holds a reference to victim, which has been freed by now, so it must be cleared
  // before the next frame.
  k.onUpdate = nullptr;
  run.Step();
  // One update for each of the three Steps: destroying another object costs the killer none of its
  // own.
  EXPECT_EQ(k.updates, 3);
}

TEST(EngineLifecycle, DestroyingParentAndChildInEitherOrderIsSafe) {
  for (bool childFirst : {true, false}) {
    HeadlessRunner run;
    SceneObject& parent = run.world().CreateObject("p");
    SceneObject& child = parent.CreateChild("c");
    Log log;
    child.AddComponent<Recorder>(&log, "c", false);
    if (childFirst) {
      run.world().Destroy(child);
      run.world().Destroy(parent);
    } else {
      run.world().Destroy(parent);
      run.world().Destroy(child);
    }
    // A repeated request for the same object must be harmless: the log below still holds each
    // removal hook once.
    run.world().Destroy(parent);
    run.Step();
    EXPECT_TRUE(run.world().rootObjects().empty());
    EXPECT_EQ(log, (Log{"c:Awake", "c:OnEnable", "c:OnDisable", "c:OnDestroy"}));
  }
}

TEST(EngineLifecycle, InactiveObjectsWakeWhenFirstActivatedAndNeverUpdateWhileInactive) {
  Log log;
  HeadlessRunner run;
  SceneObject& dialog = run.world().CreateObject("dialog");
  dialog.SetActive(false);
  SceneObject& button = dialog.CreateChild("button");
  // Adding to an object under an inactive parent defers even Awake, although button's own active
  // flag is set.
  auto& r = button.AddComponent<Recorder>(&log, "r");
  run.Steps(3);
  EXPECT_TRUE(log.empty());
  dialog.SetActive(true);
  EXPECT_EQ(log, (Log{"r:Awake", "r:OnEnable"}));
  run.Step();
  dialog.SetActive(false);
  run.Step();
  // Reactivation sends OnEnable again but neither Awake nor Start, which run once in a component's
  // life.
  dialog.SetActive(true);
  run.Step();
  EXPECT_EQ(log, (Log{"r:Awake", "r:OnEnable", "r:Start", "r:Update", "r:OnDisable", "r:OnEnable",
                      "r:Update"}));
  EXPECT_EQ(r.updates, 2);
}

TEST(EngineLifecycle, DisabledComponentSkipsUpdatesAndStartWaitsUntilEnabled) {
  Log log;
  HeadlessRunner run;
  SceneObject& o = run.world().CreateObject("o");
  auto& r = o.AddComponent<Recorder>(&log, "r");
  // Awake and OnEnable have already run by now, so disabling before the first frame holds back
  // only Start and Update.
  r.SetEnabled(false);
  run.Steps(2);
  EXPECT_EQ(log, (Log{"r:Awake", "r:OnEnable", "r:OnDisable"}));
  r.SetEnabled(true);
  run.Step();
  EXPECT_EQ(r.updates, 1);
  EXPECT_EQ(log.back(), "r:Update");
  // The frame after enabling runs the delayed Start and then Update, so these are the last two
  // entries.
  EXPECT_EQ(log[log.size() - 2], "r:Start");
}

TEST(EngineLifecycle, ComponentsThatDoNotOptInAreNeverUpdated) {
  Log log;
  HeadlessRunner run;
  auto& idle = run.world().CreateObject("o").AddComponent<Recorder>(&log, "idle", false);
  run.Steps(5);
  EXPECT_EQ(idle.updates, 0);
}

TEST(EngineLifecycle, PauseAndFocusReachActiveComponentsAtTheNextFrame) {
  Log log;
  HeadlessRunner run;
  run.world().CreateObject("o").AddComponent<Recorder>(&log, "a", false);
  SceneObject& hidden = run.world().CreateObject("hidden");
  hidden.AddComponent<Recorder>(&log, "h", false);
  // This component has already woken, so its silence below comes from being inactive, not from
  // never having started.
  hidden.SetActive(false);
  run.Step();
  log.clear();
  run.backend().SetPaused(true);
  // The backend only records the change; the hooks are delivered by the next Step.
  EXPECT_TRUE(log.empty());
  run.Step();
  EXPECT_EQ(log, (Log{"a:Blur", "a:Pause"}));
  EXPECT_TRUE(run.world().application().isPaused());
  log.clear();
  run.backend().SetPaused(false);
  run.Step();
  // Resuming mirrors pausing: focus is lost before the pause and comes back after the resume.
  EXPECT_EQ(log, (Log{"a:Resume", "a:Focus"}));
  EXPECT_FALSE(run.world().application().isPaused());
}

TEST(EngineLifecycle, WorldTeardownDestroysEverything) {
  Log log;
  {
    HeadlessRunner run;
    SceneObject& o = run.world().CreateObject("o");
    o.AddComponent<Recorder>(&log, "a", false);
    o.CreateChild("c").AddComponent<Recorder>(&log, "b", false);
    run.Step();
    log.clear();
  }
  // Teardown makes two passes over the tree: everything is disabled before anything receives
  // OnDestroy.
  EXPECT_EQ(log, (Log{"a:OnDisable", "b:OnDisable", "a:OnDestroy", "b:OnDestroy"}));
}

// Runs a routine that ends on its third step, since a routine stops once its function returns
// true.
class Counter : public Component {
 public:
  int steps = 0;
  RoutineId id = 0;

 protected:
  void Start() override {
    // StartRoutine runs the first step before it returns, so id is still 0 during that step.
    id = StartRoutine([this] { return ++steps == 3; });
  }
};

TEST(EngineLifecycle, RoutinesStepOncePerFrameAndStopWithTheirComponent) {
  HeadlessRunner run;
  SceneObject& o = run.world().CreateObject("o");
  auto& c = o.AddComponent<Counter>();
  run.Step();
  EXPECT_EQ(c.steps, 2);  // the first step at once in Start, the second after Update
  run.Step();
  EXPECT_EQ(c.steps, 3);
  EXPECT_FALSE(c.IsRoutineRunning(c.id));
  run.Step();
  EXPECT_EQ(c.steps, 3);

  int ticks = 0;
  c.StartRoutine([&] {
    ++ticks;
    return false;
  });
  // An inactive object's routine is paused, not ended: ticks stays at 1 for this frame and reaches
  // 2 after reactivation.
  o.SetActive(false);
  run.Step();
  EXPECT_EQ(ticks, 1);  // skipped while inactive
  o.SetActive(true);
  run.Step();
  EXPECT_EQ(ticks, 2);
  run.world().Destroy(o);
  run.Steps(2);
  // Destroy was called before these frames, so the routine does not get even one last step.
  EXPECT_EQ(ticks, 2);
}

TEST(EngineLifecycle, RoutineMayStopItselfAndStartAnother) {
  HeadlessRunner run;
  auto& c = run.world().CreateObject("o").AddComponent<Counter>();
  run.Step();
  int second = 0;
  Component::RoutineId self = 0;
  self = c.StartRoutine([&] {
    // The first step runs inside StartRoutine, while self is still 0, so the swap waits for the
    // second step. The replacement then takes its own first step at once, which makes second 1
    // within that same frame.
    if (self != 0) {
      c.StopRoutine(self);
      c.StartRoutine([&] {
        ++second;
        return false;
      });
    }
    return false;
  });
  run.Step();
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(c.IsRoutineRunning(self));
  run.Step();
  EXPECT_EQ(second, 2);
}

TEST(EngineLifecycle, NegativeOrNonFiniteFrameTimeCountsAsZero) {
  HeadlessRunner run;
  // A bad frame time adds nothing to the clock, yet the frame still counts: three Steps give a
  // frame count of 3 and a total time of only 0.25.
  run.Step(-1.0f);
  EXPECT_EQ(run.world().time().deltaTime(), 0.0f);
  run.Step(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(run.world().time().time(), 0.0);
  run.Step(0.25f);
  EXPECT_EQ(run.world().time().time(), 0.25);
  EXPECT_EQ(run.world().time().frameCount(), 3u);
}

}  // namespace
}  // namespace mj

namespace mj {
namespace {

// A Ref is cleared when its target is freed, not when Destroy is called. The copy has its own
// object and Recorder, so its references survive the original's removal.
TEST(EngineRef, TurnsNullWhenItsTargetIsFreedAndCopiesGetTheirOwn) {
  HeadlessRunner run;
  World& w = run.world();
  SceneObject& dialog = w.CreateObject("dialog");
  Log log;
  Ref<Recorder> rec = &dialog.AddComponent<Recorder>(&log, "r", false);
  Ref<SceneObject> obj = dialog;
  Ref<SceneObject> copy = w.Instantiate(dialog);
  ASSERT_TRUE(obj && rec && copy);
  EXPECT_NE(copy.get(), obj.get());

  w.Destroy(dialog);
  EXPECT_EQ(obj.get(), &dialog);  // valid until the end of the frame
  run.Step();
  EXPECT_FALSE(obj);
  EXPECT_FALSE(rec);
  EXPECT_TRUE(copy);
  EXPECT_NE(copy->GetComponent<Recorder>(), nullptr);

  Ref<Recorder> onCopy = copy->GetComponent<Recorder>();
  // Destroying a single component leaves its object alive, so onCopy turns null while copy stays
  // set.
  w.Destroy(*copy->GetComponent<Recorder>());
  run.Step();
  EXPECT_FALSE(onCopy);
  EXPECT_TRUE(copy);
  EXPECT_EQ(copy->GetComponent<Recorder>(), nullptr);
}

}  // namespace
}  // namespace mj

namespace mj {
namespace {

// Runs a callback from the chosen hook, to reshape the tree from inside the engine's loops.
class Hook : public Component {
 public:
  // Set these after AddComponent, except awake: on an active object Awake has already run by the
  // time AddComponent returns. Callbacks left unset are skipped.
  std::function<void()> awake, start, update, disable, destroy;

 protected:
  void Awake() override { Run(awake); }
  void Start() override {
    SetUpdating(true);
    Run(start);
  }
  void Update() override { Run(update); }
  void OnDisable() override { Run(disable); }
  void OnDestroy() override { Run(destroy); }

 private:
  static void Run(const std::function<void()>& f) {
    // Calling an empty std::function throws, and each test sets only the callbacks it needs.
    if (f) {
      f();
    }
  }
};

// The hooks create, destroy, hide and reparent objects while the engine is walking its own lists.
// Beyond the checks, the test passes by getting through the frames and the world's teardown at the
// end of the scope.
TEST(EngineLifecycle, CallbacksThatReshapeTheTreeAreSafe) {
  int made = 0;
  {
    HeadlessRunner run;
    World& w = run.world();
    SceneObject& a = w.CreateObject("a");
    SceneObject& b = w.CreateObject("b");
    SceneObject& c = w.CreateObject("c");
    auto& ha = a.AddComponent<Hook>();
    auto& hb = b.AddComponent<Hook>();
    auto& hc = c.AddComponent<Hook>();
    // a destroys itself in its first Update and, while going, destroys b and hides c.
    ha.update = [&] { w.Destroy(a); };
    ha.disable = [&] { w.Destroy(b); };
    ha.destroy = [&] {
      c.SetActive(false);
      w.CreateObject("made in OnDestroy");
      ++made;
    };
    // b makes a child while being torn down; it must go too, not leak into the lists.
    hb.destroy = [&] { b.CreateChild("late").AddComponent<Hook>(); };
    // c removes its own component from inside Update.
    hc.update = [&] { w.Destroy(hc); };
    run.Steps(3);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(w.FindIncludingInactive("a"), nullptr);
    EXPECT_EQ(w.FindIncludingInactive("b"), nullptr);
    EXPECT_EQ(w.FindIncludingInactive("late"), nullptr);
    EXPECT_NE(w.FindIncludingInactive("made in OnDestroy"), nullptr);
    // Only the component went: the object c is still alive, merely hidden by a's OnDestroy.
    EXPECT_EQ(c.GetComponent<Hook>(), nullptr);

    // Teardown: a component that makes objects while the world ends does not hang it.
    SceneObject& stubborn = w.CreateObject("stubborn");
    // This callback fires when the runner goes out of scope, adding an object to a world that is
    // being emptied.
    stubborn.AddComponent<Hook>().destroy = [&] { w.CreateObject("again"); };
    SceneObject& parent = w.CreateObject("parent");
    auto& hp = parent.AddComponent<Hook>();
    // The child leaves its parent for the root level while Starts are being run, and must still be
    // found there afterwards.
    hp.start = [&] { parent.CreateChild("child").SetParent(nullptr); };
    run.Step();
    EXPECT_NE(w.Find("child"), nullptr);
  }
}

// Counts its wake-ups through a pointer that copies share.
class Waker : public Cloneable<Waker> {
 public:
  // The counter is borrowed and shared by the template's component and its copies, so one number
  // totals the wake-ups of all of them.
  explicit Waker(int* count) : count_(count) {}

 protected:
  void Awake() override { ++*count_; }

 private:
  int* count_;
};

TEST(EngineLifecycle, TemplatesNeverWakeAndEachCopyWakesOncePartsWhenShown) {
  HeadlessRunner run;
  World& w = run.world();
  int wakes = 0;
  SceneObject& t = w.resources().CreateTemplate("Prefabs/Thing");
  t.AddComponent<Waker>(&wakes);
  SceneObject& part = t.CreateChild("hidden part");
  part.SetActive(false);
  part.AddComponent<Waker>(&wakes);
  run.Step();
  EXPECT_EQ(wakes, 0);

  SceneObject* copy = w.Instantiate("Prefabs/Thing");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(wakes, 1);
  // The part's own inactive flag is copied from the template, so only the root's Waker has counted
  // so far.
  EXPECT_FALSE(copy->FindChild("hidden part")->activeInHierarchy());
  copy->FindChild("hidden part")->SetActive(true);
  EXPECT_EQ(wakes, 2);
  copy->SetActive(false);
  copy->SetActive(true);
  run.Step();
  // Hiding and showing the copy again does not repeat Awake, so the total stays at one for the
  // root and one for the part.
  EXPECT_EQ(wakes, 2);
  EXPECT_NE(t.GetComponent<Waker>(), copy->GetComponent<Waker>());
}

}  // namespace
}  // namespace mj

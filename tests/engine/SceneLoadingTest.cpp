/*
 * Registers small scenes by name, then loads, stacks, replaces and unloads them, checking which
 * root objects and open scenes remain. A load requested outside a frame acts at once; one
 * requested during a frame or from a scene builder waits until that work is done, and an
 * asynchronous load is carried forward by stepped frames. A single load closes the open scenes but
 * spares objects marked to persist. Components count their Start calls, which come on a step after
 * the scene is built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/SceneRegistry.h"
#include "engine/World.h"
#include "engine/headless/HeadlessRunner.h"

namespace mj {
namespace {

// Counts its Start calls, to see that a scene's content comes alive once.
class Controller : public Component {
 public:
  explicit Controller(int* starts) : starts_(starts) {}

 protected:
  void Start() override { ++*starts_; }

 private:
  int* starts_;
};

class EngineScenes : public ::testing::Test {
 protected:
  EngineScenes() {
    for (const char* name : {"Login", "Lobby", "LoadingLobby"}) {
      // Only the builder is stored here; the root object is made when the scene is loaded.
      // Capturing name by value copies a pointer to a string literal, which stays valid after the
      // loop.
      world().scenes().Register(name, [this, name](World& w) {
        w.CreateObject(std::string(name) + "Root").AddComponent<Controller>(&starts[name]);
      });
    }
  }
  World& world() { return run.world(); }
  std::vector<std::string> Roots() {
    std::vector<std::string> names;
    for (const auto& r : world().rootObjects()) {
      names.push_back(r->name());
    }
    return names;
  }
  HeadlessRunner run;
  // Controllers keep pointers to these counts, which works because a std::map does not move its
  // elements when others are added.
  std::map<std::string, int> starts;
};

TEST_F(EngineScenes, SingleLoadReplacesAndKeepsPersistentObjects) {
  SceneObject& manager = world().CreateObject("SceneManager");
  world().DontDestroyOnLoad(manager);
  world().CreateObject("Loose");
  EXPECT_TRUE(world().scenes().LoadScene("Login"));
  EXPECT_EQ(Roots(), (std::vector<std::string>{"SceneManager", "LoginRoot"}));
  EXPECT_EQ(world().scenes().activeSceneName(), "Login");
  EXPECT_EQ(world().SceneOf(*world().Find("LoginRoot")), "Login");
  run.Step();
  EXPECT_EQ(starts["Login"], 1);

  // During a frame the switch waits for the frame's end.
  bool requested = false;
  class Requester : public Component {
   public:
    // The flag lives in the test, since the component itself goes away with LoginRoot when the
    // switch happens. It also keeps the load from being requested twice.
    explicit Requester(bool* flag) : flag_(flag) { SetUpdating(true); }

   protected:
    void Update() override {
      if (!*flag_) {
        *flag_ = true;
        // True means the request was accepted, not that the scene is loaded: LoginRoot must still
        // be there while this component's own Update runs.
        EXPECT_TRUE(world().scenes().LoadScene("Lobby"));
        EXPECT_NE(world().Find("LoginRoot"), nullptr);
      }
    }

   private:
    bool* flag_;
  };
  world().Find("LoginRoot")->AddComponent<Requester>(&requested);
  // The first frame ends with the switch, and the second runs Start in the new scene.
  run.Steps(2);
  EXPECT_EQ(Roots(), (std::vector<std::string>{"SceneManager", "LobbyRoot"}));
  EXPECT_EQ(starts["Lobby"], 1);
  EXPECT_FALSE(world().scenes().LoadScene("Nowhere"));
}

TEST_F(EngineScenes, AsyncLoadReportsRisingProgressAndBuildsAtTheEnd) {
  world().scenes().LoadScene("Login");
  world().scenes().SetLoadFrames(3);
  auto op = world().scenes().LoadSceneAsync("Lobby");
  ASSERT_TRUE(op);
  EXPECT_EQ(op->progress(), 0.0f);
  std::vector<float> progress;
  while (!op->isDone() && progress.size() < 10) {
    run.Step();
    progress.push_back(op->progress());
    EXPECT_EQ(world().Find("LobbyRoot") != nullptr, op->isDone());
  }
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_LT(progress[0], progress[1]);
  EXPECT_EQ(progress[2], 1.0f);
  EXPECT_EQ(world().Find("LoginRoot"), nullptr);
  EXPECT_EQ(world().scenes().LoadSceneAsync("Nowhere"), nullptr);
}

TEST_F(EngineScenes, HeldActivationWaitsAtNinetyPercent) {
  auto op = world().scenes().LoadSceneAsync("Lobby");
  op->SetAllowSceneActivation(false);
  // With activation held, progress stays at 0.9 and nothing is built; releasing it takes one more
  // step to finish.
  run.Steps(10);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  op->SetAllowSceneActivation(true);
  run.Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_NE(world().Find("LobbyRoot"), nullptr);
}

TEST_F(EngineScenes, AdditiveLoadingSceneSitsOnTopUntilTheTargetReplacesBoth) {
  world().scenes().LoadScene("Login");
  auto loading = world().scenes().LoadSceneAsync("LoadingLobby", LoadSceneMode::Additive);
  ASSERT_TRUE(run.StepUntil([&] { return loading->isDone(); }));
  EXPECT_EQ(Roots(), (std::vector<std::string>{"LoginRoot", "LoadingLobbyRoot"}));
  EXPECT_EQ(world().scenes().openScenes(), (std::vector<std::string>{"Login", "LoadingLobby"}));
  EXPECT_EQ(world().scenes().activeSceneName(), "Login");
  EXPECT_EQ(world().SceneOf(*world().Find("LoadingLobbyRoot")), "LoadingLobby");

  auto target = world().scenes().LoadSceneAsync("Lobby");
  ASSERT_TRUE(run.StepUntil([&] { return target->isDone(); }));
  EXPECT_EQ(Roots(), (std::vector<std::string>{"LobbyRoot"}));
  EXPECT_EQ(world().scenes().openScenes(), (std::vector<std::string>{"Lobby"}));
  // Start of the freshly built Lobby needs this further step; LoadingLobby ran its own while Lobby
  // was loading.
  run.Step();
  EXPECT_EQ(starts["LoadingLobby"], 1);
  EXPECT_EQ(starts["Lobby"], 1);
}

TEST_F(EngineScenes, UnloadClosesOneSceneOnly) {
  world().scenes().LoadScene("Login");
  world().scenes().LoadScene("LoadingLobby", LoadSceneMode::Additive);
  EXPECT_TRUE(world().scenes().UnloadScene("LoadingLobby"));
  EXPECT_FALSE(world().scenes().UnloadScene("LoadingLobby"));
  EXPECT_EQ(Roots(), (std::vector<std::string>{"LoginRoot"}));
}

}  // namespace
}  // namespace mj

namespace mj {
namespace {

TEST(EngineScenesChain, StartSceneHandsOverToTheFirstSceneFromItsBuilder) {
  HeadlessRunner run;
  World& w = run.world();
  w.scenes().Register("Login", [](World& world) { world.CreateObject("LoginRoot"); });
  w.scenes().Register("Start", [](World& world) {
    SceneObject& manager = world.CreateObject("SceneManager");
    world.DontDestroyOnLoad(manager);
    EXPECT_TRUE(world.scenes().LoadScene("Login"));
    // Still being built: the hand-over waits, so what was just made stays valid.
    SceneObject& more = world.CreateObject("StartContent");
    EXPECT_EQ(more.name(), "StartContent");
    EXPECT_EQ(world.Find("LoginRoot"), nullptr);
  });
  // No frame is stepped: by the time this returns, Start has been built and then replaced by
  // Login. StartContent goes with Start, although it was made after the request, and the
  // persistent manager stays.
  w.scenes().LoadScene("Start");
  std::vector<std::string> roots;
  for (const auto& r : w.rootObjects()) {
    roots.push_back(r->name());
  }
  EXPECT_EQ(roots, (std::vector<std::string>{"SceneManager", "LoginRoot"}));
  EXPECT_EQ(w.scenes().activeSceneName(), "Login");
}

}  // namespace
}  // namespace mj

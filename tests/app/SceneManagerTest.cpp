#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SceneFlowWorld.h"
#include "app/XmlSaver.h"

namespace mj {
namespace {

using Names = std::vector<std::string>;

class SceneManagerTest : public test::SceneFlowWorld {
 protected:
  void LoadLevel(Scenes s) { SceneLoader::ins->LoadLevel(s); }
};

TEST_F(SceneManagerTest, StartSceneCreatesTheDataHolderAndOpensSignIn) {
  ASSERT_EQ(SceneManager::gGameData, nullptr);
  Launch();
  ASSERT_NE(SceneManager::gGameData, nullptr);
  EXPECT_TRUE(XmlSaver::hasFile(run.dataPath() / "pelkor2.dat"));
  EXPECT_TRUE(XmlSaver::hasFile(run.dataPath() / "account.dat"));
  EXPECT_FALSE(GameDataManager::deviceAccount.account.empty());

  // Sign-in replaced the start scene at once, without a switch.
  EXPECT_EQ(open(), Names{"Login"});
  EXPECT_NE(world().Find("LoginRoot"), nullptr);
  EXPECT_EQ(status(), Status::None);
  EXPECT_EQ(manager().Progress(), 0.0f);
  EXPECT_EQ(manager().own(), 0);

  // Both persistent objects outlive a switch.
  LoadLevel(Scenes::Odds);
  ASSERT_TRUE(StepUntilStatus(Status::Complete));
  EXPECT_EQ(open(), Names{"Odds"});
  EXPECT_EQ(world().Find("LoginRoot"), nullptr);
  EXPECT_NE(world().Find("SceneManager"), nullptr);
  EXPECT_NE(world().Find("SceneLoader"), nullptr);
  EXPECT_EQ(manager().Progress(), 1.0f);

  // The start scene loaded again brings a second manager and loader, which remove themselves;
  // the data holder is not made again.
  SceneManager* const first = SceneManager::ins;
  SceneLoader* const firstLoader = SceneLoader::ins;
  const GameDataManager* const data = SceneManager::gGameData.get();
  LoadLevel(Scenes::Start);
  ASSERT_TRUE(StepUntilStatus(Status::Complete));
  run.Step();
  EXPECT_EQ(open(), Names{"Start"});
  EXPECT_EQ(SceneManager::ins, first);
  EXPECT_EQ(SceneLoader::ins, firstLoader);
  EXPECT_EQ(SceneManager::gGameData.get(), data);
  EXPECT_EQ(CountRoots("SceneManager"), 1);
  EXPECT_EQ(CountRoots("SceneLoader"), 1);
}

TEST_F(SceneManagerTest, StartSceneOpenedWithinAFrameHandsOverAtTheFrameEnd) {
  Register("Start", StartScene::Builder(settings));
  ASSERT_NE(world().scenes().LoadSceneAsync("Start"), nullptr);
  ASSERT_TRUE(run.StepUntil([&] { return world().scenes().IsOpen("Login"); }));
  EXPECT_EQ(open(), Names{"Login"});
  ASSERT_NE(SceneManager::ins, nullptr);
  ASSERT_NE(SceneLoader::ins, nullptr);
  EXPECT_NE(SceneManager::gGameData, nullptr);
  EXPECT_EQ(CountRoots("SceneLoader"), 1);
  SceneLoader::ins->LoadLevel(Scenes::GM);
  ASSERT_TRUE(StepUntilStatus(Status::Complete));
  EXPECT_EQ(open(), Names{"GM"});
}

TEST_F(SceneManagerTest, DirectRowLoadsAsynchronously) {
  Launch();
  LoadLevel(Scenes::Game);
  EXPECT_EQ(status(), Status::Loading);  // no loading scene: straight to the target
  run.Step();
  EXPECT_EQ(status(), Status::Loading);
  EXPECT_GT(manager().Progress(), 0.0f);
  EXPECT_LT(manager().Progress(), 1.0f);
  EXPECT_EQ(open(), Names{"Login"});
  ASSERT_TRUE(StepUntilStatus(Status::Complete));
  EXPECT_EQ(open(), Names{"Game"});
}

TEST_F(SceneManagerTest, RequestsDuringASwitchAreDropped) {
  Launch();
  LoadLevel(Scenes::Lobby);
  ASSERT_EQ(status(), Status::Prepare);
  LoadLevel(Scenes::Odds);
  EXPECT_EQ(status(), Status::Prepare);
  ASSERT_TRUE(run.StepUntil([&] { return world().scenes().IsOpen("LoadingLobby"); }));
  LoadLevel(Scenes::Odds);

  manager().StartLoadTargetScene();
  ASSERT_EQ(status(), Status::Start);
  LoadLevel(Scenes::Game);
  EXPECT_EQ(status(), Status::Start);

  run.Step();
  ASSERT_EQ(status(), Status::Loading);
  LoadLevel(Scenes::GM);
  EXPECT_EQ(status(), Status::Loading);

  // The first switch ends where it was headed, and none of the dropped ones follows.
  ASSERT_TRUE(StepUntilStatus(Status::Complete));
  EXPECT_EQ(open(), Names{"Lobby"});
  run.Steps(10);
  EXPECT_EQ(open(), Names{"Lobby"});
  EXPECT_EQ(status(), Status::Complete);

  // Once complete, the next request is taken.
  LoadLevel(Scenes::Odds);
  EXPECT_EQ(status(), Status::Loading);
}

TEST_F(SceneManagerTest, LobbyGoesThroughTheAnnouncementLoadingSceneUntilItReleases) {
  Launch();
  LoadLevel(Scenes::Lobby);
  EXPECT_EQ(status(), Status::Prepare);
  ASSERT_TRUE(run.StepUntil([&] { return world().scenes().IsOpen("LoadingLobby"); }));
  EXPECT_EQ(open(), Names{"LoadingLobby"});  // the default row replaces sign-in

  // The target waits for as long as the loading scene's controller holds it.
  run.Steps(200);
  EXPECT_EQ(status(), Status::Prepare);
  EXPECT_EQ(open(), Names{"LoadingLobby"});

  // Released from the controller's update, the target load starts in the same frame.
  release = true;
  run.Step();
  EXPECT_EQ(status(), Status::Loading);
  EXPECT_EQ(open(), Names{"LoadingLobby"});
  ASSERT_TRUE(StepUntilStatus(Status::Complete));
  EXPECT_EQ(open(), Names{"Lobby"});
  EXPECT_EQ(world().Find("LoadingLobbyRoot"), nullptr);
}

TEST_F(SceneManagerTest, ReleaseBeforeTheLoadingSceneHasLoadedIsKept) {
  Launch();
  LoadLevel(Scenes::Lobby);
  manager().StartLoadTargetScene();
  EXPECT_EQ(status(), Status::Start);

  // The loading scene still opens; the target starts only once it has.
  ASSERT_TRUE(run.StepUntil([&] { return world().scenes().IsOpen("LoadingLobby"); }));
  EXPECT_EQ(status(), Status::Start);
  run.Step();
  EXPECT_EQ(status(), Status::Loading);
  ASSERT_TRUE(StepUntilStatus(Status::Complete));
  EXPECT_EQ(open(), Names{"Lobby"});
}

TEST_F(SceneManagerTest, AdditiveLoadingSceneOpensBesideTheCurrentOne) {
  SceneNames names = SceneNames::Default();
  names.scenes[static_cast<int>(Scenes::Lobby)].isAdditiveLoading = true;
  Launch(names);
  LoadLevel(Scenes::Lobby);
  ASSERT_TRUE(run.StepUntil([&] { return world().scenes().IsOpen("LoadingLobby"); }));
  EXPECT_EQ(open(), (Names{"Login", "LoadingLobby"}));
  release = true;
  ASSERT_TRUE(StepUntilStatus(Status::Complete));
  EXPECT_EQ(open(), Names{"Lobby"});  // the target replaces both
}

TEST_F(SceneManagerTest, OwnSecneClampsToTheTable) {
  Launch();
  const struct {
    int value;
    int stored;
  } cases[] = {{-5, 0}, {0, 0}, {3, 3}, {5, 5}, {6, 5}, {1000, 5}};
  for (const auto& c : cases) {
    manager().OwnSecne(c.value);
    EXPECT_EQ(manager().own(), c.stored) << c.value;
  }
  manager().OwnSecne(static_cast<int>(Scenes::Odds));
  manager().LoadOwnScene();
  ASSERT_TRUE(StepUntilStatus(Status::Complete));
  EXPECT_EQ(open(), Names{"Odds"});
}

TEST_F(SceneManagerTest, RowsThatCannotSwitch) {
  SceneNames names = SceneNames::Default();
  names.scenes[2] = {"", "", false};             // no target name
  names.scenes[3] = {"Odds", "Nowhere", false};  // loading scene that does not exist
  names.scenes[4] = {"Nowhere", "", false};      // target that does not exist
  Launch(names);

  // Outside the table: nothing starts.
  for (int idx : {-1, 6, 1000}) {
    manager().LoadScene(idx);
    EXPECT_EQ(status(), Status::None) << idx;
    EXPECT_EQ(manager().loadOperation(), nullptr) << idx;
  }

  // No target name: the switch ends at None at once and the scene stays.
  manager().LoadScene(2);
  EXPECT_EQ(status(), Status::None);
  run.Steps(5);
  EXPECT_EQ(open(), Names{"Login"});

  // An unknown target ends the same way, so later switches still go.
  manager().LoadScene(4);
  EXPECT_EQ(status(), Status::None);

  // An unknown loading scene is passed over rather than holding the switch for good.
  manager().LoadScene(3);
  EXPECT_EQ(status(), Status::Loading);
  ASSERT_TRUE(StepUntilStatus(Status::Complete));
  EXPECT_EQ(open(), Names{"Odds"});
}

TEST_F(SceneManagerTest, ReleaseOutsideASwitchIsIgnored) {
  Launch();
  manager().StartLoadTargetScene();
  EXPECT_EQ(status(), Status::None);
  LoadLevel(Scenes::Odds);
  ASSERT_TRUE(StepUntilStatus(Status::Complete));
  manager().StartLoadTargetScene();
  EXPECT_EQ(status(), Status::Complete);
  LoadLevel(Scenes::Game);
  EXPECT_EQ(status(), Status::Loading);
}

TEST_F(SceneManagerTest, FirstLoaderHandsItsSceneToTheManagerAndLaterOnesGo) {
  SceneNames names = SceneNames::Default();
  names.initScene.clear();
  world().CreateObject("SceneManager").AddComponent<SceneManager>(names, settings);
  ASSERT_NE(SceneManager::ins, nullptr);
  EXPECT_EQ(open(), Names{""});  // no initial scene: the world's untitled one stays

  SceneObject& first = world().CreateObject("Loader1");
  auto& loader = first.AddComponent<SceneLoader>(Scenes::Game);
  EXPECT_EQ(SceneLoader::ins, &loader);
  EXPECT_EQ(manager().own(), 4);

  SceneObject& second = world().CreateObject("Loader2");
  second.AddComponent<SceneLoader>(Scenes::GM);
  run.Step();
  EXPECT_EQ(world().Find("Loader2"), nullptr);
  EXPECT_EQ(SceneLoader::ins, &loader);
  EXPECT_EQ(manager().own(), 4);

  loader.LoadLevel(Scenes::Odds);
  ASSERT_TRUE(StepUntilStatus(Status::Complete));
  EXPECT_EQ(open(), Names{"Odds"});
  EXPECT_NE(world().Find("Loader1"), nullptr);
}

TEST_F(SceneManagerTest, LoaderWithoutAManagerIgnoresRequests) {
  SceneObject& o = world().CreateObject("SceneLoader");
  auto& loader = o.AddComponent<SceneLoader>(Scenes::Lobby);
  EXPECT_EQ(SceneLoader::ins, &loader);
  loader.LoadLevel(Scenes::Odds);
  run.Steps(5);
  EXPECT_EQ(open(), Names{""});
}

}  // namespace
}  // namespace mj

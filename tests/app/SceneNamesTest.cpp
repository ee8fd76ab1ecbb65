/*
 * Checks that each scene from Start to GM finds its own row in the default table and that the
 * initial scene is the sign-in row's.
 */
#include <gtest/gtest.h>

#include "app/SceneNames.h"

namespace mj {
namespace {

TEST(SceneNamesTest, DefaultTableServesEveryScene) {
  const SceneNames names = SceneNames::Default();
  ASSERT_EQ(names.scenes.size(), 6u);
  const struct {
    Scenes scene;
    const char* own;
  } rows[] = {{Scenes::Start, "Start"}, {Scenes::Login, "Login"}, {Scenes::Lobby, "Lobby"},
              {Scenes::Odds, "Odds"},   {Scenes::Game, "Game"},   {Scenes::GM, "GM"}};
  for (const auto& r : rows) {
    ASSERT_NE(names.Row(r.scene), nullptr);
    EXPECT_EQ(names.Row(r.scene)->own, r.own);
    // Only the lobby waits for a loading scene: the announcement board's.
    EXPECT_EQ(names.Row(r.scene)->loading, r.scene == Scenes::Lobby ? "LoadingLobby" : "");
  }
  EXPECT_EQ(names.initScene, names.Row(Scenes::Login)->own);
  // The six rows have indexes 0 to 5, so 6 and -1 are the nearest values outside, and both give
  // null.
  EXPECT_EQ(names.Row(static_cast<Scenes>(6)), nullptr);
  EXPECT_EQ(names.Row(static_cast<Scenes>(-1)), nullptr);
}

}  // namespace
}  // namespace mj

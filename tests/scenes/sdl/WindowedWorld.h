#pragma once

// A window of a given size and a world in it with the game's camera (fitted to the window's
// shape), for the screenshot tests of scenes in windows of several shapes.
#include <gtest/gtest.h>

#include <memory>

#include "app/GameDataManager.h"
#include "components/WindowSize.h"
#include "engine/Camera.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/sdl/SdlBackend.h"

namespace mj::test {

// No scene paints this: a pixel of it is one the scene left bare.
inline constexpr Color kBareColor{1.0f, 0.0f, 1.0f, 1.0f};

inline std::unique_ptr<SdlBackend> OpenWindow(int width, int height) {
  SdlBackendOptions o;
  o.width = width;
  o.height = height;
  o.audio = false;
  auto backend = SdlBackend::Create(o);
  EXPECT_TRUE(backend.ok()) << backend.error();
  return backend.ok() ? std::move(backend).value() : nullptr;
}

inline std::unique_ptr<World> WindowedWorld(SdlBackend& backend) {
  GameDataManager::ResetToStartValues();
  auto world = std::make_unique<World>(backend);
  SceneObject& cam = world->CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.SetLocalPosition({0.0f, 0.0f, -40.0f});
  cam.AddComponent<Camera>().SetBackgroundColor(kBareColor);
  cam.AddComponent<WindowSize>();
  return world;
}

}  // namespace mj::test

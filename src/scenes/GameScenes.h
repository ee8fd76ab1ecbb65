#pragma once

#include <string_view>

#include "app/AppSettings.h"
#include "app/SceneNames.h"

namespace mj {

class Game;
class IAdNetwork;
class NetService;
class SceneObject;
class World;

// Every scene of the game, registered with the world's scene registry under the names of the
// scene table: the start scene (with the one camera, kept across scene changes), sign-in, the
// announcement loading scene, the lobby, the bet table, the table and the operator console. The
// program and the whole-path tests both start the game through here.
class GameScenes {
 public:
  static constexpr std::string_view kCameraName = "Main Camera";

  // ps is the process's connection service and ads the ad network behind every scene's
  // interstitial and rewarded video (may be null: no advertisements); both must outlive the
  // world. Also registers the card templates the table is made of.
  static void Register(World& world, const AppSettings& settings, NetService& ps, IAdNetwork* ads,
                       const SceneNames& names = SceneNames::Default());

  // Opens the start scene, as the engine does at launch; false when it was not registered.
  // The table scene's content under root with the strip of server broadcasts wired to it.
  static Game& BuildTable(World& world, SceneObject& root, NetService& ps);
  static bool Launch(World& world, const SceneNames& names = SceneNames::Default());
};

}  // namespace mj

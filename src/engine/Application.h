#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace mj {

class World;

// The app as a whole: where it may keep files, whether it is paused or focused, opening links and
// quitting.
class Application {
 public:
  // The data directory given to the world (files such as the preferences live here).
  const std::filesystem::path& persistentDataPath() const { return dataPath_; }
  bool isPaused() const { return paused_; }
  bool isFocused() const { return focused_; }

  // Hands the link to the system's handler. Only https, mailto and market links are opened;
  // anything else is refused with false (and a log line).
  bool OpenURL(std::string_view url);
  static bool IsAllowedUrl(std::string_view url);

  // Asks the backend to end the program after this frame.
  void Quit();
  bool quitRequested() const { return quitRequested_; }

 private:
  friend class World;
  explicit Application(World& world, std::filesystem::path dataPath)
      : world_(world), dataPath_(std::move(dataPath)) {}

  World& world_;
  std::filesystem::path dataPath_;
  bool paused_ = false;
  bool focused_ = true;
  bool quitRequested_ = false;
};

}  // namespace mj

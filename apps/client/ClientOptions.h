#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/Result.h"

namespace mj {

// The client program's own arguments. "--settings PATH" and "--set key=value" are the settings'
// (AppSettings::FromCommandLine) and are passed over here.
struct ClientOptions {
  bool help = false;
  // No window: frames of a fixed time, paced to the wall clock, on the headless backend.
  bool headless = false;
  // The automatic player drives the scenes through one hand, then quits.
  bool autoplay = false;
  // With autoplay: a connection error is answered as a player would (its dialog confirmed,
  // then signed in again), this many times, before the run ends with status 3.
  int reconnects = 0;
  // Windowed, unpaced: the start-up, memory and table frame-time figures on standard output.
  bool measure = false;
  // Stop after this many frames; 0 runs until the game quits or the window closes.
  std::uint64_t frames = 0;
  // The generated pictures and sounds; empty: where the backend looks by default.
  std::filesystem::path assetsDir;

  // Why the arguments cannot be used, naming the one at fault.
  static Result<ClientOptions> Parse(std::span<const std::string> args);
  // What --help prints.
  static std::string Usage();
};

}  // namespace mj

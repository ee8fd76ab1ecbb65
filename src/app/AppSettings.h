#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/Result.h"

namespace mj {

// Looks up an environment variable; nothing when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The build settings, read from one JSON file (config/settings.json in the tree), then the
// environment (MJ_<KEY> in upper case, e.g. MJ_WEB_HOST), then "--set key=value" arguments,
// each later source winning. config/settings.md documents every key.
struct AppSettings {
  // Base address of the web documents: scheme, host, optional port. Plain http is allowed only
  // when this says "http://"; everything else must be https.
  std::string webHost = "http://127.0.0.1:8080";
  // The 32-character AES-256 key of the record files. No default here: it comes from the
  // settings file.
  std::string fileCipherKey;
  // Taps on the hidden operator button that lead to the operator console.
  std::int32_t operatorTapCount = 5;
  // The version code this build reports as installed.
  std::int32_t installedVersionCode = 1;
  // The game server's long-term public key, 64 hex digits; empty until a server is chosen.
  std::string serverPublicKey;
  // How long the client waits for the game server's answer to its encrypted handshake before
  // the link counts as failed, in milliseconds (1 to 60000).
  std::int32_t handshakeTimeoutMs = 5000;
  // Where the record files live; empty picks $XDG_DATA_HOME/mahjong13, else
  // $HOME/.local/share/mahjong13, else ./data. Resolved by Load.
  std::string dataDir;
  // Ad placements and game identifiers of the ad network.
  std::string adsRewardedAndroid = "Android_Rewarded";
  std::string adsRewardedIos = "iOS_Rewarded";
  std::string adsInterstitialAndroid = "Android_Interstitial";
  std::string adsInterstitialIos = "iOS_Interstitial";
  std::string adsGameIdAndroid = "local-android";
  std::string adsGameIdIos = "local-ios";
  // Initialise the ad network in test mode.
  bool adsTestMode = false;
  // How long the house ad network's rewarded video and interstitial run, in seconds (1 to 300).
  std::int32_t adsVideoSeconds = 15;
  std::int32_t adsInterstitialSeconds = 5;
  // The house ad network's pacing: at most one interstitial in this many seconds of play (0 to
  // 86400; 0: no cap), its close control after this many seconds (0 to 300), and whether one is
  // shown on the way out after a connection error.
  std::int32_t adsInterstitialGapSeconds = 180;
  std::int32_t adsInterstitialSkipSeconds = 2;
  bool adsAfterConnectionError = false;
  // Make the house ad network fail to initialise, to load or to show (for trying the failures).
  bool adsFailInitialize = false;
  bool adsFailLoad = false;
  bool adsFailShow = false;
  // The identity the local games service signs in, or its refusal.
  std::string gamesPlayerId = "local-player";
  std::string gamesDisplayName = "local player";
  bool gamesFailSignIn = false;
  // The local games service's Ed25519 signing seed (64 hex digits; secret), the audience its ID
  // tokens name and how long they are valid, in seconds (1 to 86400). No seed: no ID token.
  std::string gamesTokenSigningKey;
  std::string gamesTokenAudience = "mahjong13";
  std::int32_t gamesTokenLifetimeSeconds = 600;
  // Draw the window with the GPU (SDL's accelerated renderer) instead of the software one.
  bool gpuRenderer = false;

  // Address of a web document, e.g. DocumentUrl("/mahjong/ver.json").
  std::string DocumentUrl(std::string_view path) const;
  bool AllowsPlainHttp() const;
  // The server key as bytes; nothing when it is not set.
  std::optional<std::array<std::uint8_t, 32>> ServerPublicKey() const;

  // Reads file, then the environment, then the "key=value" overrides. A failure's message
  // names the file (with line and column for a syntax error), the variable or the argument at
  // fault, never a value.
  static Result<AppSettings> Load(const std::filesystem::path& file, const EnvLookup& env,
                                  std::span<const std::string> overrides = {});

  // The same, with the file and overrides taken from a program's arguments:
  // "--settings PATH" (or MJ_SETTINGS, else DefaultFile()) and any number of
  // "--set key=value". Other arguments are left for the program.
  static Result<AppSettings> FromCommandLine(std::span<const std::string> args,
                                             const EnvLookup& env);

  // The settings file committed in the tree.
  static std::filesystem::path DefaultFile();
  // The process environment.
  static std::optional<std::string> ProcessEnv(std::string_view name);
};

}  // namespace mj

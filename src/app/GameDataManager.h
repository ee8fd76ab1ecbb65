#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/AdsIntMode.h"
#include "app/AppSettings.h"
#include "app/DeviceAccount.h"
#include "app/GameData.h"
#include "app/LogSink.h"
#include "app/XmlSaver.h"
#include "engine/Color.h"

namespace mj {

// Owns the two record files and the player state that every scene reads and writes directly.
// The scene manager creates one at launch and calls Start before any other scene runs.
class GameDataManager {
 public:
  // Version written in front of the game-data file, its name, and the device-account version.
  std::int32_t version = 1;
  std::string dataFileName = "pelkor2.dat";
  std::int32_t devver = 1;

  // The record codec (keyed from the settings by Start) and the two records.
  static inline XmlSaver xs;
  static inline GameData gameData;
  static inline DeviceAccount deviceAccount;

  // The shared player state, at its start values.
  static inline std::int32_t g_sound = 1;
  static inline std::int32_t g_music = 1;
  static inline float g_musicVolume = 0.5f;
  static inline float g_soundVolume = 0.5f;
  static inline std::int32_t g_AccKind = 0;  // 0 device account, 1 games-service account
  static inline std::string g_NickName;
  static inline std::string g_BoardMessage;
  static inline std::int32_t g_maxBet = 10;
  static inline std::int32_t g_score = 0;     // silver coins
  static inline std::int32_t g_goldcoin = 0;  // gold coins
  static inline std::int32_t g_rgem = 0;      // red gems
  static inline bool g_BigMunkun = false;
  static inline std::int32_t g_bet = 1;
  static inline std::int32_t g_bigBet = 0;
  static inline std::array<std::int32_t, 8> g_betVal = {1, 2, 3, 5, 8, 15, 30, 50};
  static inline Color m_CardColor = {0.81f, 0.45f, 0.25f, 1.0f};
  static inline std::int32_t g_SecBonus = 0;  // seconds until the next rewarded video
  static inline std::int32_t g_AdScore = 0;
  static inline std::int32_t g_giftSilverCoin = 0;
  static inline AdsIntMode g_AdsInterstitialMode = AdsIntMode::DOUBLE;

  // Keys the codec with the settings' file cipher key, makes sure dataDir exists, and runs
  // Init on the files in it.
  void Start(const std::filesystem::path& dataDir, const AppSettings& settings, LogSink log = {});

  // Fresh records, then both files read, or written when absent.
  void Init();
  void Load();
  void Save();
  void LoadDeviceAccount();
  void SaveDeviceAccount();

  std::filesystem::path GameDataPath() const { return dataDir_ / dataFileName; }
  std::filesystem::path DeviceAccountPath() const { return dataDir_ / "account.dat"; }

  // Counts g_SecBonus down in real seconds; called every frame with the frame time. At most
  // one second per call; the fraction carries over, also across a period at 0.
  static void UpdateSecBonus(float delta);

  // Puts the player state back to its start values (a fresh process, or a test).
  static void ResetToStartValues();

 private:
  static inline float m_secbonus_delta = 0.0f;

  std::filesystem::path dataDir_;
};

}  // namespace mj

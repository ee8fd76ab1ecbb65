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
#include "app/PlayerState.h"
#include "app/XmlSaver.h"
#include "engine/Color.h"

namespace mj {

// Owns the two record files and the player state that every scene reads and writes directly.
// The scene manager creates one at launch and calls Start before any other scene runs.
class GameDataManager {
  // Declared first: the statics below refer into it.
  static inline PlayerState state_;

 public:
  // Version written in front of the game-data file, its name, and the device-account version.
  std::int32_t version = 1;
  std::string dataFileName = "pelkor2.dat";
  std::int32_t devver = 1;

  // The player state under the names the scenes use; the start values are PlayerState's.
  static inline XmlSaver& xs = state_.xs;
  static inline GameData& gameData = state_.gameData;
  static inline DeviceAccount& deviceAccount = state_.deviceAccount;
  static inline std::int32_t& g_sound = state_.g_sound;
  static inline std::int32_t& g_music = state_.g_music;
  static inline float& g_musicVolume = state_.g_musicVolume;
  static inline float& g_soundVolume = state_.g_soundVolume;
  static inline std::int32_t& g_AccKind = state_.g_AccKind;
  static inline std::string& g_NickName = state_.g_NickName;
  static inline std::string& g_BoardMessage = state_.g_BoardMessage;
  static inline std::string& g_AwayLine = state_.g_AwayLine;
  static inline std::int32_t& g_maxBet = state_.g_maxBet;
  static inline std::int32_t& g_score = state_.g_score;
  static inline std::int32_t& g_goldcoin = state_.g_goldcoin;
  static inline std::int32_t& g_rgem = state_.g_rgem;
  static inline bool& g_BigMunkun = state_.g_BigMunkun;
  static inline bool& g_OddsBigMode = state_.g_OddsBigMode;
  static inline std::int32_t& g_bet = state_.g_bet;
  static inline std::int32_t& g_bigBet = state_.g_bigBet;
  static inline std::array<std::int32_t, Tiers::kCount>& g_betVal = state_.g_betVal;
  static inline Color& m_CardColor = state_.m_CardColor;
  static inline std::int32_t& g_SecBonus = state_.g_SecBonus;
  static inline std::int32_t& g_AdScore = state_.g_AdScore;
  static inline std::int32_t& g_giftSilverCoin = state_.g_giftSilverCoin;
  static inline AdsIntMode& g_AdsInterstitialMode = state_.g_AdsInterstitialMode;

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

  // Puts the whole player state, records and codec included, back to its start values (a
  // fresh process, or a test).
  static void ResetToStartValues() { state_ = PlayerState{}; }

 private:
  static inline float& m_secbonus_delta = state_.m_secbonus_delta;

  std::filesystem::path dataDir_;
};

}  // namespace mj

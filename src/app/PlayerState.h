#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/AdsIntMode.h"
#include "app/DeviceAccount.h"
#include "app/GameData.h"
#include "app/XmlSaver.h"
#include "engine/Color.h"
#include "rules/Tiers.h"

namespace mj {

// The process-wide state of GameDataManager with its start values, written here only: a
// value-initialised PlayerState is the state of a fresh process, so a reset is one assignment.
// Scenes reach the fields through GameDataManager's statics of the same names.
struct PlayerState {
  // The record codec (keyed from the settings by GameDataManager::Start) and the two records
  // (built by Init).
  XmlSaver xs;
  GameData gameData;
  DeviceAccount deviceAccount;

  std::int32_t g_sound = 1;
  std::int32_t g_music = 1;
  float g_musicVolume = 0.5f;
  float g_soundVolume = 0.5f;
  std::int32_t g_AccKind = 0;  // 0 device account, 1 games-service account
  std::string g_NickName;
  std::string g_BoardMessage;
  // The line about a hand that ended while this player was away; the lobby shows it once.
  std::string g_AwayLine;
  std::int32_t g_maxBet = 10;
  std::int32_t g_score = 0;     // silver coins
  std::int32_t g_goldcoin = 0;  // gold coins
  std::int32_t g_rgem = 0;      // red gems
  bool g_BigMunkun = false;
  // The last bet table entered was a big-slam one: the table's tally multiplies the big stake.
  bool g_OddsBigMode = false;
  std::int32_t g_bet = 1;
  std::int32_t g_bigBet = 0;
  std::array<std::int32_t, Tiers::kCount> g_betVal = Tiers::kMultipliers;
  Color m_CardColor = {0.81f, 0.45f, 0.25f, 1.0f};
  std::int32_t g_SecBonus = 0;  // seconds until the next rewarded video
  std::int32_t g_AdScore = 0;
  std::int32_t g_giftSilverCoin = 0;
  AdsIntMode g_AdsInterstitialMode = AdsIntMode::DOUBLE;

  // The fraction of a second that UpdateSecBonus carries between calls; GameDataManager keeps
  // it private.
  float m_secbonus_delta = 0.0f;
};

}  // namespace mj

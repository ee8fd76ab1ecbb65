#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "protocol/CheckMJ13Data.h"
#include "protocol/EndMJ13Data.h"
#include "protocol/HandWall.h"
#include "protocol/SeedRandom.h"
#include "rules/MJ13TwoClient.h"

namespace mj {

// The state of one hand in play, owned by the table controller and shared by reference with the
// collaborators that step it (message handling, commands, turn flow). Plain data: whoever acts on
// the hand writes it, the controller decides who acts when. Main thread only.
struct TableTurn {
  static constexpr std::int32_t GAME_NONE = 0;
  static constexpr std::int32_t GAME_WAIT = 1;
  static constexpr std::int32_t GAME_CHANGE = 2;
  static constexpr std::int32_t GAME_PICKSELECT = 3;
  static constexpr std::int32_t GAME_OUTSELECT = 4;
  static constexpr std::int32_t GAME_OPPORTUNITY = 6;
  static constexpr std::int32_t GAME_DONDEN = 7;
  static constexpr std::int32_t GAME_EXIT = 8;
  static constexpr std::int32_t GAME_COMMAND = 9;
  static constexpr std::int32_t ANI_CARDDEAL = 10;
  static constexpr std::int32_t ANI_CARDREOPEN = 11;
  static constexpr std::int32_t MENU_SELECT = 12;
  static constexpr std::int32_t GAME_WAIT_E_PICK = 13;
  static constexpr std::int32_t GAME_WAIT_E_ARRANGE = 14;
  static constexpr std::int32_t GAME_OUT_SELECT = 15;
  static constexpr std::int32_t GAME_TING_SELECT = 16;
  static constexpr std::int32_t GAME_TING_OUTCARD = 17;
  static constexpr std::int32_t GAME_ALLCARD_OPEN = 18;
  static constexpr std::int32_t GAME_SHOWENDTEXT = 19;
  static constexpr std::int32_t GAME_MAGIC0 = 20;
  static constexpr std::int32_t GAME_MAGIC1 = 21;
  static constexpr std::int32_t GAME_PONG_OUT_SELECT = 22;
  static constexpr std::int32_t GAME_END = 23;

  // The live wall at the deal: the cards less both hands and the dead wall kept aside.
  static constexpr std::int32_t kLiveWall = static_cast<std::int32_t>(HandWall::kLiveCards);

  // Queued messages are applied only while waiting for the server.
  bool Waiting() const { return State == GAME_WAIT || State == GAME_NONE; }
  // Either player has declared ready: the opponent's hand is then shown face up.
  bool AnyReady() const { return m_Player[0].TingMarkFlg != 0 || m_Player[1].TingMarkFlg != 0; }
  // Kongs on the table, both players': their replacements come from the dead wall.
  std::int32_t Kongs() const {
    std::int32_t kongs = 0;
    for (const MJ13TwoClient& p : m_Player) {
      for (std::uint8_t kind : p.EPGList) {
        const bool kong =
            kind == MJ13TwoClient::CONCEALED_KONG || kind == MJ13TwoClient::EXPOSED_KONG;
        kongs += kong ? 1 : 0;
      }
    }
    return kongs;
  }
  // Cards left in the live wall: the count the hand was last told, less the draws seen since,
  // except the kongs' replacements.
  std::int32_t WallLeft() const {
    return std::clamp(m_WallBase - m_WallDraws + Kongs(), 0, kLiveWall);
  }

  std::array<MJ13TwoClient, 2> m_Player{};
  // Empty until the first check of the hand.
  std::optional<CheckMJ13Data> m_checkData;
  EndMJ13Data m_EndData;
  std::int32_t State = GAME_WAIT;
  std::int32_t stateSave = GAME_WAIT;
  float m_Time = 0.0f;
  std::uint8_t TreasureID = 1;
  std::uint8_t m_SelectEatID = 0;
  std::uint8_t m_SelectEatOutCard = 0;
  std::uint8_t m_SelectPongOutCard = 0;
  // The live wall's count as the deal or a snapshot told it, less the kongs on the table then;
  // and the draws seen since, both players' (the kongs' replacements among them).
  std::int32_t m_WallBase = kLiveWall;
  std::int32_t m_WallDraws = 0;

  // The seal on the hand's wall, when the server sends one: the commitment and the deal it
  // must rebuild, then at the end whether the revealed seed kept the promise (empty: the server
  // sent no seal).
  std::optional<SeedRandom::Seed> m_SeedCommitment;
  std::array<std::uint8_t, 13> m_DealtCards{};
  std::uint8_t m_DealtRightCard = 0;
  std::optional<bool> m_HandFair;
};

}  // namespace mj

/*
 * Runs the board fetch as a small state machine driven by Update, saves what it brings, then lets
 * the waiting scene load. m_stage goes from 0 to 1, back to 0 when a fetch times out, and to 2 in
 * Finish, through which every outcome leaves.
 */
#include "scenes/LoadingLobby.h"

#include <optional>
#include <utility>

#include "app/GameDataManager.h"
#include "app/SceneManager.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace mj {

LoadingLobby::LoadingLobby(std::string boardUrl, bool allowPlainHttp)
    : boardUrl_(std::move(boardUrl)), allowPlainHttp_(allowPlainHttp) {}

void LoadingLobby::Update() {
  const float dt = time().deltaTime();
  GameDataManager::UpdateSecBonus(dt);
  if (m_stage == 0) {
    ++m_getCnt;
    getServerMsg = std::make_unique<getMJServerMsg>(allowPlainHttp_,
                                                    [](std::string_view l) { Debug::Log(l); });
    getServerMsg->DoRequest(boardUrl_);
    m_stage = 1;
    return;
  }
  if (m_stage != 1) return;
  if (!getServerMsg->Step()) {
    getServerMsg->m_time += dt;
    // The first three fetches may wait 3 seconds each, so a silent server holds the lobby back for
    // about 9 seconds.
    if (m_getCnt >= kMaxFetches) {
      m_getCnt = 0;
      Finish();
    } else if (getServerMsg->m_time >= kFetchSeconds) {
      m_stage = 0;
    }
    return;
  }
  if (getServerMsg->responseCode == 200 && !getServerMsg->JsonStr.empty()) ReadBoard();
  Finish();
}

void LoadingLobby::ReadBoard() {
  // A member that is missing or of another type stops the reading there.
  const std::optional<WebDocument> doc = getMJServerMsg::ParseDocument(getServerMsg->JsonStr);
  if (!doc) return;
  const std::optional<std::int32_t> ver = doc->ReadInt32("ver");
  if (!ver) return;
  PlayerPrefs& prefs = world().prefs();
  // A device with nothing stored counts as version 0, so a board numbered 0 is not new.
  if (prefs.GetInt(kBoardVerKey, 0) < *ver) {
    const std::optional<std::string> msg = doc->ReadString("msg");
    if (!msg) return;
    prefs.SetString(kBoardMsgKey, *msg);
    prefs.SetInt(kBoardVerKey, *ver);
    show_Board = true;
  } else {
    show_Board = false;
  }
  // Reached for an old board too, so the lobby gets the saved text either way.
  GameDataManager::g_BoardMessage = prefs.GetString(kBoardMsgKey);
}

void LoadingLobby::Finish() {
  m_stage = 2;
  getServerMsg.reset();
  if (SceneManager::ins != nullptr) {
    SceneManager::ins->StartLoadTargetScene();
  } else {
    Debug::Log("LoadingLobby: no scene manager; nothing to release");
  }
}

}  // namespace mj

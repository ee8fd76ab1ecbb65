#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/getMJServerMsg.h"
#include "engine/Component.h"

namespace mj {

// The controller of the loading scene in front of the lobby: fetches the announcement board,
// keeps the newest one seen on this device in the preferences, leaves its text for the lobby in
// g_BoardMessage, and then releases the scene switch that waits behind this scene. Web failures
// never hold the lobby back; they leave the board as it was.
class LoadingLobby : public Component {
 public:
  static constexpr std::string_view kBoardPath = "/mahjong/board.json";
  static constexpr std::string_view kBoardVerKey = "board_ver";
  static constexpr std::string_view kBoardMsgKey = "board_msg";
  // Each fetch gets this long; the last allowed one is given up at its first unanswered frame.
  static constexpr float kFetchSeconds = 3.0f;
  static constexpr std::int32_t kMaxFetches = 4;

  // boardUrl is the board document's address; allowPlainHttp as the web host setting says.
  LoadingLobby(std::string boardUrl, bool allowPlainHttp);

  // The last successful fetch found a board newer than the one this device had seen. Lives
  // across scenes; the lobby reads it.
  static inline bool show_Board = false;

  std::unique_ptr<getMJServerMsg> getServerMsg;
  std::int32_t m_stage = 0;  // 0 start a fetch, 1 waiting for it, 2 finished
  std::int32_t m_getCnt = 0;

 protected:
  void Start() override { SetUpdating(true); }
  void Update() override;

 private:
  void ReadBoard();
  void Finish();

  std::string boardUrl_;
  bool allowPlainHttp_;
};

}  // namespace mj

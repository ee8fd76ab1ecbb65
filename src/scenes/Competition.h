#pragma once

#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "scenes/MainThreadGate.h"

namespace mj {

class NetService;
class ParameterTable;
class SceneObject;

// The tournament panel: one status line, a countdown and one action button (join, confirm,
// claim). It shows what the server says about the current period and sends the four
// tournament requests; when a countdown of a live stage runs out it asks for the status again.
class Competition : public Component {
 public:
  // The stages the server reports.
  static constexpr std::uint8_t kStopped = 0;
  static constexpr std::uint8_t kPreparing = 1;
  static constexpr std::uint8_t kRunning = 2;
  static constexpr std::uint8_t kJoined = 3;
  static constexpr std::uint8_t kInPeriod = 4;
  static constexpr std::uint8_t kEnded = 5;
  static constexpr std::uint8_t kRefused = 7;

  static constexpr const char* kLoading = "Loading...";
  static constexpr const char* kJoinLabel = "參加比賽";
  // The clock's label: a preparing period counts to its start, a running one to its end.
  static constexpr const char* kUntilStart = "距離開賽";
  static constexpr const char* kUntilEnd = "本期剩餘";
  static constexpr const char* kConfirmLabel = "確定";
  static constexpr const char* kClaimLabel = "領獎";

  // The connection service (Global::PS in the app).
  explicit Competition(NetService& ps);

  // Set in the scene: texts (objects with a TextLabel on them or below them) and the button.
  SceneObject* m_CMessage = nullptr;
  SceneObject* m_CTime = nullptr;
  SceneObject* m_CTimeLabel = nullptr;  // what the clock counts to
  SceneObject* m_CBtn = nullptr;
  SceneObject* m_CBtnText = nullptr;

  // The full status (event 6/1) and the short one (event 6/2). Main thread.
  void SetStage(std::uint8_t stage, int sec, int ranking, int award, int rankcnt, int ievent);
  void SetStage(std::uint8_t stage);

  void SendGetDataCompetition();
  void SendRankList();
  // The action button.
  void CBtnClick();

  // Event 6 as the lobby receives it, on whichever thread pumps the link: sub-codes 1 and 2
  // are read here (true), the others are left to the caller (false). A missing or mistyped key
  // ends the reading and nothing is shown; what is read applies on the main thread.
  bool doEvent(const ParameterTable& table);

  std::uint8_t m_Stage() const { return stage_; }
  int ContestSec() const { return contestSec_; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void SendJoin();
  void SendEnd();
  void WriteMessage(std::string text);
  void WriteTime();
  void ShowTime(bool on);
  void ShowButton(bool on);
  void SetLabel(const char* text);

  NetService& ps_;
  std::uint8_t stage_ = kStopped;
  int contestSec_ = 0;
  float m_secbonus_delta = 0.0f;
  MainThreadGate gate_;
};

}  // namespace mj

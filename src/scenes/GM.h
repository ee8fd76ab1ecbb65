#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/SharedEvents.h"
#include "engine/Component.h"
#include "net/NetService.h"
#include "net/SceneHandlers.h"
#include "protocol/RecordPrefix.h"
#include "protocol/StatusReport.h"
#include "scenes/MainThreadGate.h"

namespace mj {

class Dropdown;
class NetPump;
class ParameterTable;
class SceneObject;
class TextRollPanel;
class Toggle;

// The operator console: broadcasts a rolling message, disconnects all players, announces
// maintenance, switches gift event 0, sets the gift interval and the server's interstitial mode,
// and shows the server's status report. Every request is operation 7; the server decides whether
// this account may make it.
class GM : public Component {
 public:
  static constexpr const char* kDropdownName = "Dropdown";
  static constexpr const char* kLogPrefix = "OperationCode.GM:";
  // Shown when a number entry is not a whole number; nothing is sent then.
  static constexpr const char* kMaintainNotNumber = "維護分鐘數必須是整數";
  static constexpr const char* kGiftMinuteNotNumber = "贈送間隔分鐘數必須是整數";
  static constexpr std::chrono::milliseconds kPumpInterval{1000};

  // The connection service (Global::PS in the app).
  explicit GM(NetService& ps);
  ~GM() override;
  GM(const GM&) = delete;
  GM& operator=(const GM&) = delete;

  // Set in the scene before it starts.
  SceneObject* m_TextRollPanel = nullptr;  // carries the TextRollPanel
  SceneObject* m_conErrDialog = nullptr;
  SceneObject* m_inputMessage = nullptr;  // text entries: objects with an InputField
  SceneObject* m_MaintainMin = nullptr;
  Toggle* m_giftEvent0Toggle = nullptr;
  SceneObject* m_DataText = nullptr;  // the status report's text
  SceneObject* m_InputGiftMinute = nullptr;
  SceneObject* m_EntryNotice = nullptr;  // says why a number entry sent nothing
  // Found by name when the scene starts.
  SceneObject* m_adsIntSelect = nullptr;

  // Written by the connection handler, which may run on the pump thread.
  std::atomic<bool> zuConnect{false};
  std::atomic<bool> zuConErr{false};
  // The app is away (paused or out of focus) and the pump thread runs.
  bool m_Pause = false;

  // The operations, each sending its console record (operation 7).
  void SendGMMessage();
  void KickAllBtn();
  void GetDataBtn();
  void MaintainBtn();
  void GiftEvent0();
  void GiftMinute();
  void AdsInterMode();

  // The drop-down's choice: 0, 1, 2 set the interstitial mode locally; AdsInterMode sends it.
  void AdsDropdownMode(int value);
  // Leaves the console: handlers off, the link closed, the sign-in scene.
  void ExitOKBtn();

  // The three handlers, on whichever thread pumps the link.
  void doConnectEvent(bool connect);
  void doResponse(std::uint8_t kind, const ParameterTable& table);
  void doEvent(std::uint8_t kind, const ParameterTable& table);

  // The pump of the last absence, for tests; null before the scene wakes.
  const NetPump* m_NetThread() const { return pump_.get(); }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // An integer entry's value, or empty after saying on screen that it is not one.
  std::optional<std::int32_t> NumberEntry(const SceneObject* entry, const char* notNumber);
  void RollMessage(std::string text);
  // Shows the fields read; a report cut short at key 4 or 5 is logged.
  void ShowStatusReport(const RecordPrefix<StatusReport>& report);
  void Away(bool away);
  void AddHandlers();
  void RemoveHandlers();
  Dropdown* AdsSelect() const;

  NetService& ps_;
  std::unique_ptr<NetPump> pump_;
  TextRollPanel* rollPanel_ = nullptr;
  SharedEvents shared_;
  MainThreadGate gate_;
  std::shared_ptr<GM*> self_;  // lets the drop-down's listener outlive the console safely
  SceneHandlers handlers_;
};

}  // namespace mj

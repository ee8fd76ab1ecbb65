/*
 * Runs an operator console over a server link. Buttons send one record each, while doEvent offers
 * incoming events first to shared_ and then, if they are status reports, shows them on the main
 * thread. In the foreground Update services the link every frame; while the app is away the pump
 * does so on its own thread. Handlers may therefore run on either thread, and they leave scene
 * work to gate_, to atomic flags or to the roll panel. Awake must come before Start, and the
 * handlers must come off before the console goes.
 */
#include "scenes/GM.h"

#include <optional>
#include <utility>

#include "app/AdsIntMode.h"
#include "app/GameDataManager.h"
#include "app/SceneLoader.h"
#include "app/Scenes.h"
#include "engine/Debug.h"
#include "engine/Dropdown.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/SceneObject.h"
#include "engine/Toggle.h"
#include "engine/World.h"
#include "net/NetPump.h"
#include "protocol/BareMessage.h"
#include "protocol/ConsoleBroadcast.h"
#include "protocol/ConsoleGiftEvent.h"
#include "protocol/ConsoleGiftInterval.h"
#include "protocol/ConsoleInterstitialMode.h"
#include "protocol/ConsoleMaintenance.h"
#include "protocol/MessageRecord.h"
#include "scenes/RecordSender.h"
#include "scenes/SceneText.h"
#include "scenes/TextRollPanel.h"
#include "util/DecimalInt32.h"
#include "wire/ParameterTable.h"

namespace mj {
namespace {

// Gives null for a missing object, so callers test one pointer for both an unset scene field and
// an object without an InputField.
InputField* EntryOf(const SceneObject* object) {
  return object != nullptr ? object->GetComponent<InputField>() : nullptr;
}

}  // namespace

// Of the shared events only rolling messages have a callback here. self_ is a shared cell holding
// this console's address, which the drop-down's listener copies.
GM::GM(NetService& ps)
    : ps_(ps),
      shared_(SharedEvents::SceneKind::Console,
              {.walletUpdated = {},
               .accessGranted = {},
               .rollMessage = [this](std::string text) { RollMessage(std::move(text)); }}),
      self_(std::make_shared<GM*>(this)) {}

GM::~GM() {
  // The pump's threads call back into this console's handlers.
  pump_.reset();
  // Clearing the cell comes last. A listener that still holds a copy of self_ then reads null and
  // does nothing.
  RemoveHandlers();
  *self_ = nullptr;
}

// The pump is only created here; Away starts and stops its work. Until then Away returns early
// because pump_ is null.
void GM::Awake() {
  if (m_TextRollPanel != nullptr) rollPanel_ = m_TextRollPanel->GetComponent<TextRollPanel>();
  pump_ = std::make_unique<NetPump>(
      ps_, NetPump::Options{.interval = kPumpInterval, .order = NetPump::Order::kServiceThenSleep});
  SetUpdating(true);
}

// Handlers are registered before GetDataBtn asks for the status, so the answer has somewhere to
// arrive. The drop-down is filled from the stored mode without notifying, so showing it does not
// count as a choice.
void GM::Start() {
  AddHandlers();
  if (InputField* minutes = EntryOf(m_MaintainMin)) minutes->SetText("0");
  GetDataBtn();
  m_adsIntSelect = world().Find(kDropdownName);
  if (Dropdown* select = AdsSelect()) {
    select->onValueChanged().AddListener([self = self_](int value) {
      if (*self != nullptr) (*self)->AdsDropdownMode(value);
    });
    select->SetValueWithoutNotify(static_cast<int>(GameDataManager::g_AdsInterstitialMode));
  }
}

// The error dialog is raised here and not in doConnectEvent, which may run on the pump thread.
// zuConErr is not cleared in this class, so once set it keeps the dialog up.
void GM::Update() {
  if (input().backKeyDown()) ExitOKBtn();
  ps_.Service();
  if (zuConErr && m_conErrDialog != nullptr) m_conErrDialog->SetActive(true);
}

void GM::SendGMMessage() {
  const InputField* message = EntryOf(m_inputMessage);
  RecordSender::Send(
      ps_, ConsoleBroadcast{.text = message != nullptr ? message->text() : std::string()});
}

void GM::KickAllBtn() { RecordSender::Send(ps_, ConsoleDisconnectAll{}); }

void GM::GetDataBtn() { RecordSender::Send(ps_, ConsoleStatusRequest{}); }

void GM::MaintainBtn() {
  if (const auto minutes = NumberEntry(m_MaintainMin, kMaintainNotNumber)) {
    RecordSender::Send(ps_, ConsoleMaintenance{.minutes = *minutes});
  }
}

// A missing toggle is sent as off.
void GM::GiftEvent0() {
  RecordSender::Send(
      ps_, ConsoleGiftEvent{.on = m_giftEvent0Toggle != nullptr && m_giftEvent0Toggle->isOn()});
}

void GM::GiftMinute() {
  if (const auto minutes = NumberEntry(m_InputGiftMinute, kGiftMinuteNotNumber)) {
    RecordSender::Send(ps_, ConsoleGiftInterval{.minutes = *minutes});
  }
}

// Sends the stored mode, not the drop-down's position. A mode taken from a status report that has
// no entry in the list goes back unchanged unless the operator picks another.
void GM::AdsInterMode() {
  RecordSender::Send(ps_, ConsoleInterstitialMode{.mode = static_cast<std::int32_t>(
                                                      GameDataManager::g_AdsInterstitialMode)});
}

// Each attempt rewrites the notice: a good number clears it, while a bad one or a missing field
// shows notNumber and returns empty, and the caller then sends nothing.
std::optional<std::int32_t> GM::NumberEntry(const SceneObject* entry, const char* notNumber) {
  const InputField* field = EntryOf(entry);
  const std::optional<std::int32_t> value =
      field != nullptr ? DecimalInt32::Parse(field->text()) : std::nullopt;
  SceneText::Set(m_EntryNotice, value ? std::string() : std::string(notNumber));
  return value;
}

// The positions must match the order of the drop-down's options. Any other value leaves the stored
// mode alone.
void GM::AdsDropdownMode(int value) {
  switch (value) {
    case 0:
      GameDataManager::g_AdsInterstitialMode = AdsIntMode::NORMAL;
      break;
    case 1:
      GameDataManager::g_AdsInterstitialMode = AdsIntMode::DOUBLE;
      break;
    case 2:
      GameDataManager::g_AdsInterstitialMode = AdsIntMode::FULL;
      break;
    default:
      break;
  }
}

// The handlers come off before the link is closed, so this deliberate disconnect does not reach
// doConnectEvent and raise the error dialog.
void GM::ExitOKBtn() {
  RemoveHandlers();
  ps_.Disconnect();
  // Straight to sign-in: the console shows no interstitial.
  if (SceneLoader::ins != nullptr) {
    SceneLoader::ins->LoadLevel(Scenes::Login);
  } else {
    Debug::Log("GM: no scene loader; the console cannot leave");
  }
}

void GM::doConnectEvent(bool connect) {
  if (connect) {
    zuConnect = true;
  } else {
    zuConErr = true;
  }
}

void GM::doResponse(std::uint8_t /*kind*/, const ParameterTable& /*table*/) {}

void GM::doEvent(std::uint8_t kind, const ParameterTable& table) {
  if (shared_.Handle(kind, table)) return;
  if (MessageRecord::Names<StatusReport>(kind, table)) {
    // The record is decoded here, on the calling thread, and captured by value; the table is not
    // needed when the deferred call runs.
    gate_.Run(*this, [this, report = MessageRecord::DecodePrefix<StatusReport>(table)] {
      ShowStatusReport(report);
    });
  }
}

void GM::RollMessage(std::string text) {
  // Show hands itself to the main thread when the pump thread calls.
  if (rollPanel_ != nullptr) rollPanel_->Show(std::move(text));
}

// A report may stop at any field, and what was read before that point still counts. One that ends
// after top shows "count:12\nTop:..." for 12 online and leaves the toggle, interval and mode as
// they were.
void GM::ShowStatusReport(const RecordPrefix<StatusReport>& report) {
  // The fields read are shown in key order, the count and the leader together.
  if (!report.Reached<&StatusReport::top>()) return;
  std::string text = "count:";
  text += std::to_string(report->online);
  text += "\nTop:";
  text += report->top;
  SceneText::Set(m_DataText, std::move(text));
  if (!report.Reached<&StatusReport::giftEvent>()) return;
  if (m_giftEvent0Toggle != nullptr) m_giftEvent0Toggle->SetIsOn(report->giftEvent);

  // The rest is one step: a fault in it is logged, and what it set before stays.
  if (report.Reached<&StatusReport::giftIntervalMinutes>()) {
    if (InputField* field = EntryOf(m_InputGiftMinute)) {
      field->SetText(std::to_string(report->giftIntervalMinutes));
    }
  }
  if (report.Reached<&StatusReport::interstitialMode>()) {
    GameDataManager::g_AdsInterstitialMode = static_cast<AdsIntMode>(report->interstitialMode);
    // Shown only: a mode this console has no entry for stays stored as the server sent it.
    if (Dropdown* select = AdsSelect()) select->SetValueWithoutNotify(report->interstitialMode);
  }
  // Only a report that got as far as giftEvent can reach this log; shorter ones return earlier
  // without a line.
  if (!report.complete()) {
    std::string line = kLogPrefix;
    line += report.Why();
    Debug::Log(line);
  }
}

void GM::OnApplicationPause(bool paused) { Away(paused); }

void GM::OnApplicationFocus(bool focused) { Away(!focused); }

// The pump runs for as long as the app is away: from the first report that it left (a pause or a
// loss of focus, in whichever order the platform sends them) to the first that it is back.
void GM::Away(bool away) {
  // Pause and focus loss often come in pairs, and the second report equals m_Pause and is dropped.
  // Pause then focus loss gives one OnPause; regaining focus gives one OnResume, and the unpause
  // after it does nothing.
  if (away == m_Pause || !pump_) return;
  m_Pause = away;
  if (away) {
    pump_->OnPause();
  } else {
    pump_->OnResume();
  }
}

// Resetting m_Pause lets a later absence start the pump again, since Away ignores a repeated
// state. The pump object itself is kept until the destructor.
void GM::OnDisable() {
  if (pump_) pump_->Abort();
  m_Pause = false;
}

// Removal may already have happened in ExitOKBtn and happens again in the destructor, so
// RemoveHandlers has to bear repeated calls.
void GM::OnDestroy() {
  if (pump_) pump_->Abort();
  RemoveHandlers();
}

Dropdown* GM::AdsSelect() const {
  return m_adsIntSelect != nullptr ? m_adsIntSelect->GetComponent<Dropdown>() : nullptr;
}

void GM::AddHandlers() { handlers_.Add(ps_, SceneHandlers::Calling(*this)); }

void GM::RemoveHandlers() { handlers_.Remove(); }

}  // namespace mj

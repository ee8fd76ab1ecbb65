/*
 * Turns the console's buttons into requests on one operation and the server's broadcasts into text
 * on the screen. Send stamps a request's sub-code and passes it to the connection service; what
 * comes back enters through doEvent, where the shared handler looks first and a status report then
 * goes through the gate to ShowStatusReport. Start puts the handlers on before it asks for the
 * first report, so the answer has somewhere to land. Update services the link frame by frame, and
 * Away starts and stops the pump that does so during an absence, which is why the handlers may run
 * on another thread.
 */
#include "scenes/GM.h"

#include <charconv>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/AdsIntMode.h"
#include "app/GameDataManager.h"
#include "app/SceneLoader.h"
#include "app/Scenes.h"
#include "core/Result.h"
#include "engine/Debug.h"
#include "engine/Dropdown.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/SceneObject.h"
#include "engine/Toggle.h"
#include "engine/World.h"
#include "net/NetPump.h"
#include "protocol/ServerCode.h"
#include "scenes/SceneText.h"
#include "scenes/TextRollPanel.h"
#include "util/DecimalInt32.h"
#include "wire/ParameterTable.h"

namespace mj {
namespace {

using Op = ServerCode::ConsoleOp;
using Ev = ServerCode::BroadcastEv;

// Declared ahead of its body because the table and vector forms call it, and it calls them back
// for nested values.
std::string TextForm(const ParameterValue& value);

// Key 1 holding 5 and key 2 holding the strings a and b give "{1: 5, 2: a,b}"; an empty table
// gives "{}".
std::string TextForm(const ParameterTable& table) {
  std::string s = "{";
  bool first = true;
  for (const auto& [key, value] : table) {
    if (!first) s += ", ";
    first = false;
    s += std::to_string(key);
    s += ": ";
    s += TextForm(value);
  }
  s += "}";
  return s;
}

// Wraps each element as a ParameterValue so that it takes the same path as a single value: the
// bytes 1 and 255 become "1,255". An empty vector gives an empty string.
template <class T>
std::string Joined(const std::vector<T>& items) {
  std::string s;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) s += ",";
    s += TextForm(ParameterValue(items[i]));
  }
  return s;
}

// The status report shows its first two values whatever their type.
std::string TextForm(const ParameterValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, NestedTable>) {
          return TextForm(v.get());
        } else if constexpr (std::is_same_v<T, std::vector<bool>> ||
                             std::is_same_v<T, std::vector<std::string>> ||
                             std::is_same_v<T, std::vector<std::uint8_t>>) {
          return Joined(v);
        } else if constexpr (std::is_floating_point_v<T>) {
          char buf[32];
          // Without a precision, to_chars writes the shortest text that reads back as the same
          // value, whatever the locale: 0.5 shows as 0.5.
          const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
          return ec == std::errc() ? std::string(buf, end) : std::string();
        } else {
          // A byte is promoted to int here, so 65 prints as the number and not as the letter A.
          return std::to_string(v);
        }
      },
      value);
}

// Tells a value of another type apart from an absent one, so that the line ShowStatusReport logs
// says which it was.
Result<std::int32_t> ReadInt(const ParameterTable& table, ParameterTable::Key key) {
  if (const std::int32_t* v = table.Find<std::int32_t>(key)) return *v;
  std::string why = "key ";
  why += std::to_string(key);
  why += table.Contains(key) ? " is not a 32-bit integer" : " is missing";
  return Error(std::move(why));
}

InputField* EntryOf(const SceneObject* object) {
  return object != nullptr ? object->GetComponent<InputField>() : nullptr;
}

}  // namespace

// self_ is a shared slot holding this address. Listeners copy the slot, not the address, and the
// destructor clears it, so a late call finds null instead of a dead console.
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
  RemoveHandlers();
  *self_ = nullptr;
}

void GM::Awake() {
  // Looked up once, so m_TextRollPanel must be set before the object wakes; otherwise RollMessage
  // drops its text.
  if (m_TextRollPanel != nullptr) rollPanel_ = m_TextRollPanel->GetComponent<TextRollPanel>();
  pump_ = std::make_unique<NetPump>(
      ps_, NetPump::Options{.interval = kPumpInterval, .order = NetPump::Order::kServiceThenSleep});
  SetUpdating(true);
}

void GM::Start() {
  AddHandlers();
  if (InputField* minutes = EntryOf(m_MaintainMin)) minutes->SetText("0");
  GetDataBtn();
  // Not wired by the scene's builder, so the object must carry this exact name by the time Start
  // runs.
  m_adsIntSelect = world().Find(kDropdownName);
  if (Dropdown* select = AdsSelect()) {
    select->onValueChanged().AddListener([self = self_](int value) {
      if (*self != nullptr) (*self)->AdsDropdownMode(value);
    });
    // The mode's number serves as the option index. No notification is wanted, since this only
    // shows the mode already held.
    select->SetValueWithoutNotify(static_cast<int>(GameDataManager::g_AdsInterstitialMode));
  }
}

void GM::Update() {
  if (input().backKeyDown()) ExitOKBtn();
  ps_.Service();
  // The connection handler only raises the flag; the dialog is touched here, on the scene's own
  // update. Nothing in this class lowers the flag, so the dialog is activated again on later
  // frames.
  if (zuConErr && m_conErrDialog != nullptr) m_conErrDialog->SetActive(true);
}

// Without an entry the broadcast still goes out, with empty text, unlike the number entries, which
// then send nothing.
void GM::SendGMMessage() {
  const InputField* message = EntryOf(m_inputMessage);
  ParameterTable params;
  params.Set(1, message != nullptr ? message->text() : std::string());
  Send(Op::kBroadcast, std::move(params));
}

void GM::KickAllBtn() { Send(Op::kDisconnectAll, {}); }

void GM::GetDataBtn() { Send(Op::kStatusReport, {}); }

void GM::MaintainBtn() { SendNumberEntry(Op::kMaintenance, m_MaintainMin, kMaintainNotNumber); }

void GM::GiftEvent0() {
  ParameterTable params;
  // A toggle that is not set counts as off.
  params.Set(1, m_giftEvent0Toggle != nullptr && m_giftEvent0Toggle->isOn());
  Send(Op::kGiftEvent, std::move(params));
}

void GM::GiftMinute() {
  SendNumberEntry(Op::kGiftInterval, m_InputGiftMinute, kGiftMinuteNotNumber);
}

void GM::AdsInterMode() {
  ParameterTable params;
  // Sends the stored mode, not the drop-down's position: a 7 that arrived in a status report goes
  // back out as 7.
  params.Set(1, static_cast<std::int32_t>(GameDataManager::g_AdsInterstitialMode));
  Send(Op::kInterstitialMode, std::move(params));
}

void GM::SendNumberEntry(std::uint8_t subCode, const SceneObject* entry, const char* notNumber) {
  const InputField* field = EntryOf(entry);
  const std::optional<std::int32_t> value =
      field != nullptr ? DecimalInt32::Parse(field->text()) : std::nullopt;
  // An absent field and text that does not parse end the same way: the notice is shown and no
  // request leaves.
  if (!value) {
    SceneText::Set(m_EntryNotice, notNumber);
    return;
  }
  SceneText::Set(m_EntryNotice, std::string());
  ParameterTable params;
  params.Set(1, *value);
  Send(subCode, std::move(params));
}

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
    // Any other index leaves the stored mode as it was.
    default:
      break;
  }
}

void GM::ExitOKBtn() {
  // Handlers come off first, so the disconnect below cannot reach doConnectEvent and raise the
  // error flag on the way out.
  RemoveHandlers();
  ps_.Disconnect();
  // Straight to sign-in: the console shows no interstitial.
  if (SceneLoader::ins != nullptr) {
    SceneLoader::ins->LoadLevel(Scenes::Login);
  } else {
    Debug::Log("GM: no scene loader; the console cannot leave");
  }
}

// Each flag latches: a loss does not clear zuConnect, and a new connection does not clear
// zuConErr.
void GM::doConnectEvent(bool connect) {
  if (connect) {
    zuConnect = true;
  } else {
    zuConErr = true;
  }
}

// Nothing on this screen waits for a response; the status report arrives as an event.
void GM::doResponse(std::uint8_t /*kind*/, const ParameterTable& /*table*/) {}

void GM::doEvent(std::uint8_t kind, const ParameterTable& table) {
  if (shared_.Handle(kind, table) || kind != ServerCode::Ev::kBroadcast) return;
  if (table.GetByte(ServerCode::kSubCodeKey) == Ev::kStatusReport) {
    // The closure keeps its own copy of the report, so it does not depend on the caller's table
    // lasting until the step runs.
    gate_.Run(*this, [this, report = table] { ShowStatusReport(report); });
  }
}

void GM::RollMessage(std::string text) {
  // Show hands itself to the main thread when the pump thread calls.
  if (rollPanel_ != nullptr) rollPanel_->Show(std::move(text));
}

// Reads the keys in order and stops at the first gap. Without 1 and 2 nothing changes; without a
// bool under 3 only the text does. If 4 is good and 5 is absent, the new minutes stay on screen,
// the mode is kept, and the log line ends in "key 5 is missing".
void GM::ShowStatusReport(const ParameterTable& table) {
  const ParameterValue* count = table.Value(1);
  if (count == nullptr) return;
  const ParameterValue* top = table.Value(2);
  if (top == nullptr) return;
  std::string text = "count:";
  text += TextForm(*count);
  text += "\nTop:";
  text += TextForm(*top);
  SceneText::Set(m_DataText, std::move(text));
  const std::optional<bool> giftOn = table.GetBool(3);
  if (!giftOn) return;
  if (m_giftEvent0Toggle != nullptr) m_giftEvent0Toggle->SetIsOn(*giftOn);

  // The rest is one step: a fault in it is logged, and what it set before stays.
  const Result<void> guarded = [&]() -> Result<void> {
    const Result<std::int32_t> minutes = ReadInt(table, 4);
    if (!minutes) return minutes.error();
    if (InputField* field = EntryOf(m_InputGiftMinute)) field->SetText(std::to_string(*minutes));
    const Result<std::int32_t> mode = ReadInt(table, 5);
    if (!mode) return mode.error();
    GameDataManager::g_AdsInterstitialMode = static_cast<AdsIntMode>(*mode);
    // Shown only: a mode this console has no entry for stays stored as the server sent it.
    if (Dropdown* select = AdsSelect()) select->SetValueWithoutNotify(*mode);
    return {};
  }();
  if (!guarded) {
    std::string line = kLogPrefix;
    line += guarded.error().message();
    Debug::Log(line);
  }
}

void GM::OnApplicationPause(bool paused) { Away(paused); }

void GM::OnApplicationFocus(bool focused) { Away(!focused); }

// The pump runs for as long as the app is away: from the first report that it left (a pause or a
// loss of focus, in whichever order the platform sends them) to the first that it is back.
void GM::Away(bool away) {
  // When a pause is followed by a loss of focus, the first sets m_Pause and the second returns
  // here, so the pump is told once. pump_ is null until Awake.
  if (away == m_Pause || !pump_) return;
  m_Pause = away;
  if (away) {
    pump_->OnPause();
  } else {
    pump_->OnResume();
  }
}

void GM::OnDisable() {
  if (pump_) pump_->Abort();
  // Cleared along with the abort; left true, it would make Away ignore the next absence after the
  // console is enabled again.
  m_Pause = false;
}

void GM::OnDestroy() {
  if (pump_) pump_->Abort();
  RemoveHandlers();
}

void GM::Send(std::uint8_t subCode, ParameterTable params) {
  // Stored as a byte under the same key that doEvent reads, and written last, so it replaces
  // anything the caller put there.
  params.Set(ServerCode::kSubCodeKey, subCode);
  ps_.Send(ServerCode::Op::kConsole, params);
}

Dropdown* GM::AdsSelect() const {
  return m_adsIntSelect != nullptr ? m_adsIntSelect->GetComponent<Dropdown>() : nullptr;
}

void GM::AddHandlers() { handlers_.Add(ps_, SceneHandlers::Calling(*this)); }

// Can run several times for one console, from ExitOKBtn, OnDestroy and the destructor, so removal
// has to tolerate repeats.
void GM::RemoveHandlers() { handlers_.Remove(); }

}  // namespace mj

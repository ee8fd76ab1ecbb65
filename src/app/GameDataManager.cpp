/*
 * Keeps two encrypted record files in step with the shared player state. Start prepares the
 * directory and the codec, then Init resets both records and reads each file over its fresh
 * record, or writes the record out when the file is absent.
 */
#include "app/GameDataManager.h"

#include <system_error>
#include <utility>

namespace mj {

void GameDataManager::Start(const std::filesystem::path& dataDir, const AppSettings& settings,
                            LogSink log) {
  dataDir_ = dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir_, ec);
  // A failure here is only logged, and start-up continues.
  if (ec) {
    WriteLog(log, "GameDataManager: cannot create " + dataDir_.string() + ": " + ec.message());
  }
  // The codec needs its key before Init reads or writes. log is moved, so it cannot be used
  // afterwards.
  xs = XmlSaver(settings.fileCipherKey, std::move(log));
  Init();
}

void GameDataManager::Init() {
  gameData = GameData{};
  // Set before Load, which compares it with the file's key or saves it to a new file.
  gameData.key = "pk2";
  Load();
  deviceAccount = DeviceAccount{};
  deviceAccount.key = "dev";
  LoadDeviceAccount();
}

namespace {

// Reads a record file into current. A missing file is written from current at once; a file
// that does not decrypt or parse, or whose key differs, leaves current and the file alone.
template <class Record, class SaveFn>
void LoadRecord(const std::filesystem::path& path, std::int32_t ver, Record& current, SaveFn save) {
  if (!XmlSaver::hasFile(path)) {
    save();
    return;
  }
  const std::optional<std::string> xml = GameDataManager::xs.LoadXML(path, ver);
  if (!xml) return;
  std::optional<Record> loaded = GameDataManager::xs.DeserializeObject<Record>(*xml);
  if (!loaded || loaded->key != current.key) return;
  current = std::move(*loaded);
}

}  // namespace

void GameDataManager::Load() {
  LoadRecord(GameDataPath(), version, gameData, [this] { Save(); });
}

void GameDataManager::Save() {
  xs.CreateXML(GameDataPath(), xs.SerializeObject(gameData), version);
}

void GameDataManager::LoadDeviceAccount() {
  LoadRecord(DeviceAccountPath(), devver, deviceAccount, [this] { SaveDeviceAccount(); });
}

void GameDataManager::SaveDeviceAccount() {
  xs.CreateXML(DeviceAccountPath(), xs.SerializeObject(deviceAccount), devver);
}

void GameDataManager::UpdateSecBonus(float delta) {
  if (g_SecBonus <= 0) return;
  m_secbonus_delta += delta;
  if (m_secbonus_delta >= 1.0f) {
    // Subtracts one second and keeps the rest: a delta of 2.5 lowers the count by 1 and leaves 1.5
    // for later calls.
    m_secbonus_delta -= 1.0f;
    --g_SecBonus;
  }
}

}  // namespace mj

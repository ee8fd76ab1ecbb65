/*
 * Checks how GameDataManager loads and saves account.dat and pelkor2.dat, and how its static state
 * counts down and resets. That state belongs to the whole process, so the fixture resets it around
 * each test, and a reset followed by another Launch() plays the part of a new process. Some tests
 * plant files through an XmlSaver built with the same key and then look at what a launch makes of
 * them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "app/FileText.h"
#include "app/GameDataManager.h"
#include "app/TempDir.h"
#include "rules/Tiers.h"

namespace mj {
namespace {

using test::FileText;
using test::TempDir;

constexpr char kKey[] = "41963158027469318520746913852074";

class GameDataManagerTest : public ::testing::Test {
 protected:
  GameDataManagerTest() { settings_.fileCipherKey = kKey; }
  void SetUp() override { GameDataManager::ResetToStartValues(); }
  void TearDown() override { GameDataManager::ResetToStartValues(); }

  // One launch of the app on the temporary data directory.
  GameDataManager Launch() {
    // The returned manager may be dropped, as several tests do: the values they read back are
    // static members and outlive it.
    GameDataManager m;
    m.Start(dir_.path(), settings_, [this](std::string_view l) { log_.emplace_back(l); });
    return m;
  }

  TempDir dir_;
  AppSettings settings_;
  std::vector<std::string> log_;
};

TEST_F(GameDataManagerTest, FirstLaunchWritesBothFilesAndTheNextReadsThemBack) {
  GameDataManager first = Launch();
  ASSERT_TRUE(XmlSaver::hasFile(dir_ / "pelkor2.dat"));
  ASSERT_TRUE(XmlSaver::hasFile(dir_ / "account.dat"));
  const std::string guid = GameDataManager::deviceAccount.account;
  // The third group must start with 4 and the fourth with 8, 9, a or b, the form of a random
  // (version 4) UUID in lower case.
  EXPECT_TRUE(std::regex_match(
      guid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << guid;
  EXPECT_EQ(GameDataManager::deviceAccount.Password, "");
  EXPECT_EQ(GameDataManager::deviceAccount.key, "dev");
  EXPECT_EQ(GameDataManager::gameData.key, "pk2");
  // A ten-digit, zero-padded number stands ahead of the encrypted text; a first launch writes 1.
  EXPECT_EQ(FileText::Read(dir_ / "account.dat").substr(0, 10), "0000000001");

  // Registration stores the issued password.
  GameDataManager::deviceAccount.Password = "issued-7";
  first.SaveDeviceAccount();

  // The reset clears the password and draws a new account id, so the equalities below hold only if
  // the second launch read the file.
  GameDataManager::ResetToStartValues();
  Launch();
  EXPECT_EQ(GameDataManager::deviceAccount.account, guid);
  EXPECT_EQ(GameDataManager::deviceAccount.Password, "issued-7");
  EXPECT_TRUE(log_.empty());
}

TEST_F(GameDataManagerTest, UnusableFileKeepsTheDefaultsAndStaysUntouched) {
  XmlSaver xs(kKey);
  DeviceAccount stored;
  stored.key = "dev";
  ASSERT_TRUE(xs.CreateXML(dir_ / "account.dat", xs.SerializeObject(stored), 1));
  const std::string valid = FileText::Read(dir_ / "account.dat");
  std::string badChar = valid;
  // Index 20 lies past the ten-digit prefix, so the damage hits the encrypted text and not the
  // number.
  badChar[20] = '!';
  DeviceAccount otherKey = stored;
  otherKey.key = "pk2";

  struct Case {
    const char* name;
    std::string file;
    // A record that decrypts and parses but carries the wrong key is refused without a log line;
    // the other three cases log one.
    std::size_t logLines;
  };
  const std::vector<Case> cases = {
      {"character outside Base64", badChar, 1},
      {"cut short", valid.substr(0, valid.size() - 4), 1},
      {"decrypts but is not XML", "0000000001" + xs.Encrypt("<DeviceAccount><key>").value(), 1},
      {"record with another key", "0000000001" + xs.Encrypt(xs.SerializeObject(otherKey)).value(),
       0},
  };
  for (const Case& c : cases) {
    // Without this, the account left by the previous case would still be in place when the next
    // file is tried.
    GameDataManager::ResetToStartValues();
    log_.clear();
    FileText::Write(dir_ / "account.dat", c.file);
    Launch();
    // A reset leaves the key empty, so "dev" shows that the launch set up a default account
    // although it refused the file.
    EXPECT_EQ(GameDataManager::deviceAccount.key, "dev") << c.name;
    EXPECT_NE(GameDataManager::deviceAccount.account, stored.account) << c.name;
    // Byte for byte the same: saving the defaults here would destroy the stored account.
    EXPECT_EQ(FileText::Read(dir_ / "account.dat"), c.file) << c.name;
    EXPECT_EQ(log_.size(), c.logLines) << c.name;
  }
}

TEST_F(GameDataManagerTest, AnotherVersionPrefixReadsTheSame) {
  XmlSaver xs(kKey);
  DeviceAccount stored;
  stored.key = "dev";
  stored.Password = "pw";
  GameData data;
  data.key = "pk2";
  data.acckind = 1;
  // The prefixes 7 and 123456 both differ from the 1 a launch writes, and neither keeps its file
  // from loading.
  ASSERT_TRUE(xs.CreateXML(dir_ / "account.dat", xs.SerializeObject(stored), 7));
  ASSERT_TRUE(xs.CreateXML(dir_ / "pelkor2.dat", xs.SerializeObject(data), 123456));
  Launch();
  EXPECT_EQ(GameDataManager::deviceAccount, stored);
  EXPECT_EQ(GameDataManager::gameData, data);
}

TEST_F(GameDataManagerTest, UpdateSecBonusTakesOneSecondPerCallAndCarriesTheRest) {
  GameDataManager::g_SecBonus = 10;
  // One call takes off at most one second, however long its step; later calls work off the rest,
  // even with a step of zero.
  GameDataManager::UpdateSecBonus(2.5f);
  EXPECT_EQ(GameDataManager::g_SecBonus, 9);  // carries 1.5
  GameDataManager::UpdateSecBonus(0.0f);
  EXPECT_EQ(GameDataManager::g_SecBonus, 8);  // carries 0.5
  GameDataManager::UpdateSecBonus(0.0f);
  EXPECT_EQ(GameDataManager::g_SecBonus, 8);

  // At 0 nothing is counted and the carried fraction waits for the next period.
  GameDataManager::g_SecBonus = 0;
  GameDataManager::UpdateSecBonus(5.0f);
  EXPECT_EQ(GameDataManager::g_SecBonus, 0);
  GameDataManager::g_SecBonus = 3;
  // The 0.5 carried from before plus this 0.5 makes a whole second, so 3 becomes 2; had the carry
  // been lost, it would stay at 3.
  GameDataManager::UpdateSecBonus(0.5f);
  EXPECT_EQ(GameDataManager::g_SecBonus, 2);
}

TEST_F(GameDataManagerTest, ResetGivesAFreshProcessState) {
  Launch();
  const std::string firstAccount = GameDataManager::deviceAccount.account;
  GameDataManager::g_score = 500;
  GameDataManager::g_NickName = "nick";
  // One changed element is enough, since the whole array is compared after the reset.
  GameDataManager::g_betVal[7] = 99;
  GameDataManager::m_CardColor = Color::White();
  GameDataManager::g_AdsInterstitialMode = AdsIntMode::FULL;
  GameDataManager::g_SecBonus = 5;
  GameDataManager::UpdateSecBonus(0.5f);  // carries half a second

  GameDataManager::ResetToStartValues();
  EXPECT_EQ(GameDataManager::g_sound, 1);
  EXPECT_EQ(GameDataManager::g_musicVolume, 0.5f);
  EXPECT_EQ(GameDataManager::g_maxBet, 10);
  EXPECT_EQ(GameDataManager::g_bet, 1);
  EXPECT_EQ(GameDataManager::g_score, 0);
  EXPECT_EQ(GameDataManager::g_NickName, "");
  EXPECT_EQ(GameDataManager::g_betVal, Tiers::kMultipliers);
  EXPECT_EQ(GameDataManager::m_CardColor, (Color{0.81f, 0.45f, 0.25f, 1.0f}));
  EXPECT_EQ(GameDataManager::g_AdsInterstitialMode, AdsIntMode::DOUBLE);
  EXPECT_EQ(GameDataManager::gameData, GameData{});
  EXPECT_EQ(GameDataManager::deviceAccount.key, "");
  // The reset draws a new account id instead of emptying the field or keeping the old one.
  EXPECT_NE(GameDataManager::deviceAccount.account, firstAccount);
  // The codec lost its key with the rest.
  EXPECT_FALSE(GameDataManager::xs.Encrypt("x").has_value());
  // So did the carried fraction: half a second more does not count a second.
  GameDataManager::g_SecBonus = 3;
  GameDataManager::UpdateSecBonus(0.5f);
  EXPECT_EQ(GameDataManager::g_SecBonus, 3);
}

}  // namespace
}  // namespace mj

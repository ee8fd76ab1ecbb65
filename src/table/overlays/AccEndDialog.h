#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Vector3.h"
#include "protocol/EndMJ13Data.h"

namespace mj {

class SceneObject;

// The tally at the end of a hand: the scored patterns one after another, the han total, the
// reward tier with a zoom and, when this client's player won, the coins won counted up. The
// han total and the coins are what the server decided, as the end record says them (the coins
// as stake times the tier's multiplier when the record does not say what was paid). Laid out
// in the design pixels of its canvas; its texts are canvas texts. The scene sets the objects
// below; the table controller calls Init and Show.
class AccEndDialog : public Cloneable<AccEndDialog> {
 public:
  enum ACC_ST : std::uint8_t {
    NONE = 0,
    HU2 = 1,  // limit patterns, one name at a time
    HU = 2,   // ordinary patterns, one line more each step
    TOTAL = 3,
    REWARD = 4,
    WIN = 5,  // coin count
    END = 6,
  };

  // A tier's name as the dialog shows it, a space between its characters: "滿 貫".
  static std::string RewardName(std::uint8_t tier);

  static constexpr float kLimitNameTime = 1.5f;
  static constexpr float kLineTime = 0.3f;
  static constexpr float kTotalTime = 0.5f;
  static constexpr float kZoomTime = 0.01f;
  static constexpr float kZoomStart = 10.0f;
  static constexpr float kZoomStep = 0.4f;
  static constexpr float kCountTime = 0.04f;

  // Ordinary pattern line k stands in columns of five, from line 0 at (-300, 125) down.
  static constexpr Vector3 LinePosition(int k) {
    return {250.0f * static_cast<float>(k / 5) - 300.0f, 125.0f - 50.0f * static_cast<float>(k % 5),
            0.0f};
  }

  // The dialog's objects, children of its own.
  SceneObject* BigHuText = nullptr;  // the limit pattern names, one at a time
  SceneObject* HuText = nullptr;     // the first pattern line; later lines are copies of it
  SceneObject* TotalText = nullptr;
  SceneObject* RewardText = nullptr;
  SceneObject* WinText = nullptr;
  SceneObject* CoinImg = nullptr;
  SceneObject* m_firework = nullptr;
  SceneObject* FairText = nullptr;   // whether the sealed wall kept its commitment
  SceneObject* WhoText = nullptr;    // whose win it was
  SceneObject* MovedText = nullptr;  // what the hand moved in this player's wallet

  void Init(const EndMJ13Data& data) { m_EndData = data; }
  // bigmode: the hand was played at the big stake.
  void Show(bool bigmode);
  // The wall check of a sealed hand: kept (true) or broken (false); no line for a hand the
  // server did not seal.
  void ShowFairness(std::optional<bool> fair);
  // The coins the hand moved, once the server has sent the wallet: "銀幣 +300" (gold at a
  // big-slam table).
  void ShowCoinsMoved(std::int64_t delta, bool gold);

  static constexpr std::string_view kFairText = "牌局公正：牌山與承諾相符";
  static constexpr std::string_view kUnfairText = "牌局驗證失敗：牌山與承諾不符";

  ACC_ST stage() const { return Stage; }
  std::int32_t ti() const { return m_Ti; }
  std::uint8_t reward() const { return m_Reward; }
  std::uint8_t shownPattern() const { return m_showHuID; }
  float rewardZoom() const { return reward_zoom; }
  std::int32_t winScore() const { return m_WinScore; }
  std::int32_t winValue() const { return m_winVal; }
  bool bigMode() const { return m_bigMode; }
  // The ordinary pattern lines shown so far, HuText first.
  const std::vector<SceneObject*>& lines() const { return m_lines; }

  void OnCloned(const CloneMap& map) override;

 protected:
  void Update() override;

 private:
  // The counts of the record, no more than its arrays hold.
  std::uint8_t LimitCount() const;
  std::uint8_t PatternCount() const;
  std::string PatternLine(std::uint8_t k) const;
  void ShowTotal();
  void StepLimitNames();
  void StepPatternLines();
  void StepZoom();
  void StepCount();

  std::int32_t m_Ti = 0;
  std::uint8_t m_Reward = 0;
  ACC_ST Stage = NONE;
  std::uint8_t m_showHuID = 0;
  float time = 0.0f;
  std::optional<EndMJ13Data> m_EndData;
  float reward_zoom = 1.0f;
  std::int32_t m_WinScore = 0;
  std::int32_t m_winVal = 0;
  std::int32_t m_winAdd = 0;
  bool m_bigMode = false;
  std::vector<SceneObject*> m_lines;
};

}  // namespace mj

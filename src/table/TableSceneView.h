#pragma once

#include <cstdint>
#include <span>

#include "table/ITableScene.h"

namespace mj {

class AccEndDialog;
class DondenAni;
class DondenBtn;
class LastOpportunity;
class MagicBox;
class Reciprocal;
class SceneObject;
class TableAudio;
class TingBox;

// The table's overlays, ready marks, countdown and sounds behind the narrow interface the hand's
// collaborators use. Any part the scene does not have is skipped; an overlay it lacks answers
// "done" so that no state waits for it forever.
class TableSceneView : public ITableScene {
 public:
  struct Parts {
    ComDialog* cmdDialog = nullptr;
    Reciprocal* TimeBox = nullptr;
    SceneObject* m_Tingmark = nullptr;
    SceneObject* m_ETingmark = nullptr;
    TingBox* m_TingBox = nullptr;
    MagicBox* m_MagicBox = nullptr;
    LastOpportunity* m_LastOpportunity = nullptr;
    DondenBtn* m_DondenBtn = nullptr;
    DondenAni* m_DondenAni = nullptr;
    EndText* m_EndText = nullptr;
    AccEndDialog* m_AccEndDialog = nullptr;
    TableAudio* audio = nullptr;
    // The player came from the big-slam bet table: the tally shows its look.
    bool oddsBigMode = false;
  };

  TableSceneView() = default;
  explicit TableSceneView(const Parts& parts) : parts_(parts) {}

  void TimeCount(int sec) override;
  void CommandDialog(CMD cmd) override;
  void CommandDialog(bool e, bool p, bool g, bool t, bool h) override;
  void CommandDialog(std::span<const std::uint8_t> eatlist, std::uint8_t eat,
                     std::uint8_t cnt) override;
  void CommandDialog(std::span<const std::uint8_t> ganglist, std::uint8_t cnt) override;
  void ShowDondenBtn() override;
  void CloseDondenBtn() override;
  void DondenSubCount() override;
  void ShowDondenAni() override;
  bool DondenAniOK() override;
  void CloseDondenAni() override;
  void ShowMagicBox(std::span<const bool> list) override;
  bool MagicKindOK() override;
  void MagicKindEnd() override;
  bool MagicCardOK() override;
  std::uint8_t MagicCardValue() override;
  void HideMagicBox() override;
  void ShowLastOpportunity(std::span<const std::uint8_t> list, std::uint8_t huno,
                           float delay) override;
  bool LastOpportunityOK() override;
  void ShowTingBox(std::uint8_t cnt, std::span<const std::uint8_t> list) override;
  bool TingmarkShown(int side) override;
  void ShowTingmark(int side) override;
  void HideTingmark(int side) override;
  void ShowEndText(END_TEXT kind, std::uint8_t pid) override;
  bool EndTextOK() override;
  void AccEndInit(const EndMJ13Data& data) override;
  void AccEndShow(std::optional<bool> handFair) override;
  void SoundMagic() override;
  void SoundHit() override;
  void SoundCardClick() override;
  void SoundCardOut() override;
  void PlayCardSound(std::uint8_t card) override;

  const Parts& parts() const { return parts_; }

 private:
  SceneObject* Mark(int side) const { return side == kMe ? parts_.m_Tingmark : parts_.m_ETingmark; }

  Parts parts_;
};

}  // namespace mj

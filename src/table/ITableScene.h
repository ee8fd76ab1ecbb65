#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "table/IDiscardSounds.h"
#include "table/overlays/ComDialog.h"
#include "table/overlays/EndText.h"
#include "table/overlays/ICardClickSound.h"

namespace mj {

class EndMJ13Data;

// The table's overlays, ready marks, countdown and effects as the hand's collaborators drive
// them. The controller implements it over the scene's objects; tests record the calls.
class ITableScene : public IDiscardSounds, public ICardClickSound {
 public:
  // Side 0 is this player, 1 the opponent.
  static constexpr int kMe = 0;
  static constexpr int kOpponent = 1;

  // The countdown shown to the player; 0 stops it.
  virtual void TimeCount(int sec) = 0;

  // The command dialog: a prompt (CLOSE hides it), the action menu (opened only when something
  // is offered), and the chow and kong variant pickers.
  virtual void CommandDialog(CMD cmd) = 0;
  virtual void CommandDialog(bool e, bool p, bool g, bool t, bool h) = 0;
  virtual void CommandDialog(std::span<const std::uint8_t> eatlist, std::uint8_t eat,
                             std::uint8_t cnt) = 0;
  virtual void CommandDialog(std::span<const std::uint8_t> ganglist, std::uint8_t cnt) = 0;

  virtual void ShowDondenBtn() = 0;
  virtual void CloseDondenBtn() = 0;
  virtual void DondenSubCount() = 0;
  virtual void ShowDondenAni() = 0;
  virtual bool DondenAniOK() = 0;
  virtual void CloseDondenAni() = 0;

  virtual void ShowMagicBox(std::span<const bool> list) = 0;
  virtual bool MagicKindOK() = 0;
  virtual void MagicKindEnd() = 0;
  virtual bool MagicCardOK() = 0;
  virtual std::uint8_t MagicCardValue() = 0;
  virtual void HideMagicBox() = 0;

  virtual void ShowLastOpportunity(std::span<const std::uint8_t> list, std::uint8_t huno,
                                   float delay) = 0;
  virtual bool LastOpportunityOK() = 0;

  virtual void ShowTingBox(std::uint8_t cnt, std::span<const std::uint8_t> list) = 0;
  // A side's ready mark: shown with its animation, hidden, or asked whether it shows.
  virtual bool TingmarkShown(int side) = 0;
  virtual void ShowTingmark(int side) = 0;
  virtual void HideTingmark(int side) = 0;

  virtual void ShowEndText(END_TEXT kind, std::uint8_t pid) = 0;
  virtual bool EndTextOK() = 0;
  virtual void AccEndInit(const EndMJ13Data& data) = 0;
  // The tally dialog, on the big-slam table's look when the player came from it.
  virtual void AccEndShow(std::optional<bool> handFair) = 0;

  virtual void SoundMagic() = 0;
  virtual void SoundHit() = 0;
};

}  // namespace mj

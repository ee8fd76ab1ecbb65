/*
 * Passes requests for dialogs, overlays, ready marks, the clock and sounds on to the parts of the
 * table scene, which parts_ holds as pointers that may be null. With its part absent, a command
 * does nothing, while a question whether an overlay has finished answers true, so a caller polling
 * for the end is not held up by an overlay that does not exist. A new method has to keep this
 * rule. The view holds back few requests itself; the parts do the work.
 */
#include "table/TableSceneView.h"

#include "engine/SceneObject.h"
#include "table/TableAudio.h"
#include "table/overlays/AccEndDialog.h"
#include "table/overlays/DondenAni.h"
#include "table/overlays/DondenBtn.h"
#include "table/overlays/LastOpportunity.h"
#include "table/overlays/MagicBox.h"
#include "table/overlays/Reciprocal.h"
#include "table/overlays/TingBox.h"

namespace mj {

void TableSceneView::TimeCount(int sec) {
  if (parts_.TimeBox == nullptr) return;
  // Zero means stop, not a countdown of no length: TimeCount(10) starts the clock and TimeCount(0)
  // stops it.
  if (sec != 0) {
    parts_.TimeBox->GO(sec);
  } else {
    parts_.TimeBox->STOP();
  }
}

void TableSceneView::CommandDialog(CMD cmd) {
  if (parts_.cmdDialog == nullptr) return;
  // CLOSE is handled here by switching the dialog's object off; other values go to Show.
  if (cmd == CMD::CLOSE) {
    parts_.cmdDialog->object().SetActive(false);
  } else {
    parts_.cmdDialog->Show(cmd);
  }
}

void TableSceneView::CommandDialog(bool e, bool p, bool g, bool t, bool h) {
  // With all five flags false there is nothing to choose, so Show is not called, and a dialog that
  // is already open stays open.
  if (parts_.cmdDialog != nullptr && (e || p || g || t || h)) parts_.cmdDialog->Show(e, p, g, t, h);
}

// The arguments pick the form of the dialog: a list with two further bytes comes here, a list with
// one goes to the overload below.
void TableSceneView::CommandDialog(std::span<const std::uint8_t> eatlist, std::uint8_t eat,
                                   std::uint8_t cnt) {
  if (parts_.cmdDialog != nullptr) parts_.cmdDialog->Show(eatlist, eat, cnt);
}

void TableSceneView::CommandDialog(std::span<const std::uint8_t> ganglist, std::uint8_t cnt) {
  if (parts_.cmdDialog != nullptr) parts_.cmdDialog->Show(ganglist, cnt);
}

void TableSceneView::ShowDondenBtn() {
  if (parts_.m_DondenBtn != nullptr) parts_.m_DondenBtn->Show();
}

void TableSceneView::CloseDondenBtn() {
  if (parts_.m_DondenBtn != nullptr) parts_.m_DondenBtn->Close();
}

void TableSceneView::DondenSubCount() {
  if (parts_.m_DondenBtn != nullptr) parts_.m_DondenBtn->SubCount();
}

void TableSceneView::ShowDondenAni() {
  if (parts_.m_DondenAni != nullptr) parts_.m_DondenAni->Show();
}

bool TableSceneView::DondenAniOK() {
  return parts_.m_DondenAni == nullptr || parts_.m_DondenAni->isOK();
}

void TableSceneView::CloseDondenAni() {
  if (parts_.m_DondenAni != nullptr) parts_.m_DondenAni->Close();
}

void TableSceneView::ShowMagicBox(std::span<const bool> list) {
  if (parts_.m_MagicBox != nullptr) parts_.m_MagicBox->Show(list);
}

bool TableSceneView::MagicKindOK() {
  return parts_.m_MagicBox == nullptr || parts_.m_MagicBox->isKindOK();
}

void TableSceneView::MagicKindEnd() {
  if (parts_.m_MagicBox != nullptr) parts_.m_MagicBox->KindEnd();
}

bool TableSceneView::MagicCardOK() {
  return parts_.m_MagicBox == nullptr || parts_.m_MagicBox->isCardOK();
}

std::uint8_t TableSceneView::MagicCardValue() {
  // Without the box MagicCardOK is true at once, so a caller that goes on to read the card must be
  // ready for 0.
  return parts_.m_MagicBox == nullptr ? 0 : parts_.m_MagicBox->GetCardValue();
}

void TableSceneView::HideMagicBox() {
  if (parts_.m_MagicBox != nullptr) parts_.m_MagicBox->object().SetActive(false);
}

void TableSceneView::ShowLastOpportunity(std::span<const std::uint8_t> list, std::uint8_t huno,
                                         float delay) {
  if (parts_.m_LastOpportunity != nullptr) parts_.m_LastOpportunity->Show(list, huno, delay);
}

bool TableSceneView::LastOpportunityOK() {
  return parts_.m_LastOpportunity == nullptr || parts_.m_LastOpportunity->isOK();
}

void TableSceneView::ShowTingBox(std::uint8_t cnt, std::span<const std::uint8_t> list) {
  if (parts_.m_TingBox != nullptr) parts_.m_TingBox->Show(cnt, list);
}

bool TableSceneView::TingmarkShown(int side) {
  const SceneObject* mark = Mark(side);
  // A null mark counts as not shown. A caller may then ask for it to be shown, which does nothing
  // either.
  return mark != nullptr && mark->activeSelf();
}

void TableSceneView::ShowTingmark(int side) {
  // A mark that is already active has to be switched off first, or there would be no new
  // activation to restart the animation.
  if (SceneObject* mark = Mark(side)) {
    // Activating the mark starts its animation from the beginning.
    mark->SetActive(false);
    mark->SetActive(true);
  }
}

void TableSceneView::HideTingmark(int side) {
  if (SceneObject* mark = Mark(side)) mark->SetActive(false);
}

void TableSceneView::ShowEndText(END_TEXT kind, std::uint8_t pid) {
  if (parts_.m_EndText != nullptr) parts_.m_EndText->Show(kind, pid);
}

bool TableSceneView::EndTextOK() { return parts_.m_EndText == nullptr || parts_.m_EndText->isOK(); }

// Hands the result to the dialog without calling its Show; AccEndShow does that as a separate,
// later step.
void TableSceneView::AccEndInit(const EndMJ13Data& data) {
  if (parts_.m_AccEndDialog != nullptr) parts_.m_AccEndDialog->Init(data);
}

void TableSceneView::AccEndShow(std::optional<bool> handFair) {
  if (parts_.m_AccEndDialog == nullptr) return;
  // The verdict is set before the dialog is shown. It has three cases: true, false, and empty when
  // the deal brought no commitment to check.
  parts_.m_AccEndDialog->ShowFairness(handFair);
  parts_.m_AccEndDialog->Show(parts_.oddsBigMode);
}

// The five sound methods from here on share one optional audio part; without it the hand simply
// runs silently.
void TableSceneView::SoundMagic() {
  if (parts_.audio != nullptr) parts_.audio->SoundMagic();
}

void TableSceneView::SoundHit() {
  if (parts_.audio != nullptr) parts_.audio->SoundHit();
}

void TableSceneView::SoundCardClick() {
  if (parts_.audio != nullptr) parts_.audio->SoundCardClick();
}

void TableSceneView::SoundCardOut() {
  if (parts_.audio != nullptr) parts_.audio->SoundCardOut();
}

void TableSceneView::PlayCardSound(std::uint8_t card) {
  if (parts_.audio != nullptr) parts_.audio->PlayCardSound(card);
}

}  // namespace mj

/*
 * Lets table logic run without overlays, sounds or a connection. Calls on the scene are logged as
 * text in one list, so a test can check what was asked for and in which order, while the table's
 * questions are answered from public fields. Some arguments are kept in fields of their own, where
 * text would lose them or be awkward to compare. The link recorder likewise keeps each operation's
 * code and parameters.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocol/EndMJ13Data.h"
#include "table/ITableLink.h"
#include "table/ITableScene.h"

namespace mj {

// The overlays, marks, clock and sounds of a table as a log of calls ("TimeCount 10",
// "ShowTingmark 1"), with the overlays' answers set by the test.
class RecordingTableScene : public ITableScene {
 public:
  std::vector<std::string> calls;
  // The OK flags are the answers the table gets when it polls; no call here changes them, so a
  // test must set them to let the table go on.
  bool dondenAniOK = false;
  bool magicKindOK = false;
  bool magicCardOK = false;
  std::uint8_t magicCard = 0;
  bool lastOpportunityOK = false;
  bool endTextOK = false;
  // Indexed by side, 0 or 1. Unlike the flags above, these follow ShowTingmark and HideTingmark,
  // though a test can also preset them.
  bool tingmark[2] = {false, false};
  std::vector<std::uint8_t> tingBox;
  // Cards given to PlayCardSound. They are not in calls, so their order relative to other calls is
  // not recorded.
  std::vector<std::uint8_t> spoken;
  std::vector<bool> magicList;
  EndMJ13Data accEnd;
  // Empty both before AccEndShow and when it was told nothing; the "AccEndShow" entry in calls
  // tells the two apart.
  std::optional<bool> fair;  // what the last AccEndShow was told of the wall check

  // Whether a call was made, and how often.
  int Count(const std::string& call) const {
    // The whole entry must match: "TimeCount 1" does not count "TimeCount 10".
    int n = 0;
    for (const auto& c : calls) n += c == call ? 1 : 0;
    return n;
  }
  bool Has(const std::string& call) const { return Count(call) > 0; }

  void TimeCount(int sec) override { Log("TimeCount " + std::to_string(sec)); }
  void CommandDialog(CMD cmd) override { Log("CommandDialog " + std::to_string(int(cmd))); }
  void CommandDialog(bool e, bool p, bool g, bool t, bool h) override {
    // A menu with no choice leaves no entry. With e and g set the entry is "Menu 10100", the
    // digits in parameter order.
    if (e || p || g || t || h) Log("Menu " + Bits({e, p, g, t, h}));
  }
  void CommandDialog(std::span<const std::uint8_t>, std::uint8_t eat, std::uint8_t cnt) override {
    // The cards in the span are dropped. The other span overload logs under a different name, so
    // the two pickers can be told apart.
    Log("EatPicker " + std::to_string(eat) + " " + std::to_string(cnt));
  }
  void CommandDialog(std::span<const std::uint8_t>, std::uint8_t cnt) override {
    Log("GangPicker " + std::to_string(cnt));
  }
  void ShowDondenBtn() override { Log("ShowDondenBtn"); }
  void CloseDondenBtn() override { Log("CloseDondenBtn"); }
  void DondenSubCount() override { Log("DondenSubCount"); }
  void ShowDondenAni() override { Log("ShowDondenAni"); }
  bool DondenAniOK() override { return dondenAniOK; }
  void CloseDondenAni() override { Log("CloseDondenAni"); }
  void ShowMagicBox(std::span<const bool> list) override {
    // Copied, because a span only views memory that belongs to the caller.
    magicList.assign(list.begin(), list.end());
    Log("ShowMagicBox");
  }
  bool MagicKindOK() override { return magicKindOK; }
  void MagicKindEnd() override { Log("MagicKindEnd"); }
  bool MagicCardOK() override { return magicCardOK; }
  std::uint8_t MagicCardValue() override { return magicCard; }
  void HideMagicBox() override { Log("HideMagicBox"); }
  void ShowLastOpportunity(std::span<const std::uint8_t>, std::uint8_t huno, float delay) override {
    // The delay is cut to whole seconds: 1.5 is logged as 1.
    Log("ShowLastOpportunity " + std::to_string(huno) + " " + std::to_string(int(delay)));
  }
  bool LastOpportunityOK() override { return lastOpportunityOK; }
  void ShowTingBox(std::uint8_t cnt, std::span<const std::uint8_t> list) override {
    tingBox.assign(list.begin(), list.end());
    Log("ShowTingBox " + std::to_string(cnt));
  }
  bool TingmarkShown(int side) override { return tingmark[side]; }
  void ShowTingmark(int side) override {
    tingmark[side] = true;
    Log("ShowTingmark " + std::to_string(side));
  }
  void HideTingmark(int side) override {
    tingmark[side] = false;
    Log("HideTingmark " + std::to_string(side));
  }
  void ShowEndText(END_TEXT kind, std::uint8_t pid) override {
    Log("ShowEndText " + std::to_string(int(kind)) + " " + std::to_string(pid));
  }
  bool EndTextOK() override { return endTextOK; }
  void AccEndInit(const EndMJ13Data& data) override {
    accEnd = data;
    Log("AccEndInit");
  }
  void AccEndShow(std::optional<bool> handFair) override {
    fair = handFair;
    Log("AccEndShow");
  }
  void SoundMagic() override { Log("SoundMagic"); }
  void SoundHit() override { Log("SoundHit"); }
  void SoundCardClick() override { Log("SoundCardClick"); }
  void SoundCardOut() override { Log("SoundCardOut"); }
  void PlayCardSound(std::uint8_t card) override { spoken.push_back(card); }

 private:
  void Log(std::string call) { calls.push_back(std::move(call)); }
  static std::string Bits(std::initializer_list<bool> bits) {
    std::string s;
    for (bool b : bits) s += b ? '1' : '0';
    return s;
  }
};

// The operations the table sent, in order.
class RecordingTableLink : public ITableLink {
 public:
  struct Sent {
    std::uint8_t code;
    ParameterTable parameters;
  };
  std::vector<Sent> sent;
  void Send(std::uint8_t code, const ParameterTable& parameters) override {
    // The parameters are copied, so an entry stays as it was sent even if the caller changes its
    // table afterwards.
    sent.push_back({code, parameters});
  }
};

}  // namespace mj

#pragma once

namespace mj {

// The table controller's operations that the overlays' buttons call. Overlays decide nothing
// and send nothing; the controller implements this, tests record the calls.
class ITableCommands {
 public:
  virtual ~ITableCommands() = default;

  // The action menu: chow, pong, kong, ready, win; and its close control.
  virtual void EatBtn() = 0;
  virtual void PongBtn() = 0;
  virtual void GangBtn() = 0;
  virtual void TingBtn() = 0;
  virtual void HuBtn() = 0;
  virtual void cmdCloseBtn() = 0;
  // The chow and kong variant pickers.
  virtual void Eat1Btn() = 0;
  virtual void Eat2Btn() = 0;
  virtual void Eat3Btn() = 0;
  virtual void Gang1Btn() = 0;
  virtual void Gang2Btn() = 0;
  virtual void Gang3Btn() = 0;
  virtual void Gang4Btn() = 0;
  // The donden button asks for an exchange of positions.
  virtual void sendDonden() = 0;
  // The tally dialog's exit control: back to the bet table.
  virtual void AccExitBtn() = 0;
};

}  // namespace mj

/*
 * Implements the table's command interface by noting the name of each operation called, so that a
 * test can press an overlay's buttons and compare what reached the table.
 */
#pragma once

#include <string>
#include <vector>

#include "table/overlays/ITableCommands.h"

namespace mj::test {

// Stands in for the table controller: records which operations the overlays' buttons called.
class RecordingTableCommands : public ITableCommands {
 public:
  // Names in call order, repeats included, each spelled exactly like its method. Nothing here
  // clears the list, so a test that checks several presses in turn has to clear it or compare the
  // whole sequence.
  std::vector<std::string> calls;

  void EatBtn() override { calls.emplace_back("EatBtn"); }
  void PongBtn() override { calls.emplace_back("PongBtn"); }
  void GangBtn() override { calls.emplace_back("GangBtn"); }
  void TingBtn() override { calls.emplace_back("TingBtn"); }
  void HuBtn() override { calls.emplace_back("HuBtn"); }
  void cmdCloseBtn() override { calls.emplace_back("cmdCloseBtn"); }
  void Eat1Btn() override { calls.emplace_back("Eat1Btn"); }
  void Eat2Btn() override { calls.emplace_back("Eat2Btn"); }
  void Eat3Btn() override { calls.emplace_back("Eat3Btn"); }
  void Gang1Btn() override { calls.emplace_back("Gang1Btn"); }
  void Gang2Btn() override { calls.emplace_back("Gang2Btn"); }
  void Gang3Btn() override { calls.emplace_back("Gang3Btn"); }
  void Gang4Btn() override { calls.emplace_back("Gang4Btn"); }
  void sendDonden() override { calls.emplace_back("sendDonden"); }
  void AccExitBtn() override { calls.emplace_back("AccExitBtn"); }
};

}  // namespace mj::test

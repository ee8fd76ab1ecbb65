/*
 * Appends steps to a list in call order and returns the same object each time, which is what lets
 * calls chain. The event helpers build a parameter table with ServerEvents and go through Send, as
 * ExpectReady goes through Expect. Nothing is sent or waited for here: Steps() hands the finished
 * list to whoever plays it.
 */
#include "support/ServerScript.h"

#include <utility>

#include "protocol/ServerCode.h"

namespace mj::test {

ServerScript& ServerScript::Send(std::uint8_t code, ParameterTable params) {
  // Only the fields this kind of step uses are set; the others keep what ScriptStep gives them.
  ScriptStep step;
  step.kind = ScriptStep::Kind::kSend;
  step.code = code;
  step.params = std::move(params);
  steps_.push_back(std::move(step));
  return *this;
}

ServerScript& ServerScript::SendTable(ServerMJ13Code code, ParameterTable record) {
  return Send(MJ13Message::kEventCode, ServerEvents::Table(code, std::move(record)));
}

ServerScript& ServerScript::SendWallet(std::int32_t goldCoin, std::int32_t redGem,
                                       std::int32_t silverCoin) {
  return Send(ServerCode::Ev::kWallet, ServerEvents::Wallet(goldCoin, redGem, silverCoin));
}

ServerScript& ServerScript::SendAccess(std::int32_t maxBet, bool bigMunkun, std::int32_t silverCoin,
                                       std::int32_t goldCoin, std::int32_t giftSilverCoin) {
  return Send(ServerCode::Ev::kBetTable,
              ServerEvents::Access(maxBet, bigMunkun, silverCoin, goldCoin, giftSilverCoin));
}

ServerScript& ServerScript::SendRollingMessage(const std::string& text) {
  return Send(ServerCode::Ev::kBroadcast, ServerEvents::RollingMessage(text));
}

ServerScript& ServerScript::Expect(ExpectedOperation expected, int limitFrames) {
  ScriptStep step;
  step.kind = ScriptStep::Kind::kExpect;
  step.expected = std::move(expected);
  // In this kind of step frames is a limit, while in a Wait step it is the length of the pause, so
  // read kind first.
  step.frames = limitFrames;
  steps_.push_back(std::move(step));
  return *this;
}

ServerScript& ServerScript::ExpectReady(int limitFrames) {
  return Expect(ExpectedOperation::Ready(), limitFrames);
}

ServerScript& ServerScript::Wait(int frames) {
  ScriptStep step;
  step.kind = ScriptStep::Kind::kWait;
  step.frames = frames;
  steps_.push_back(std::move(step));
  return *this;
}

ServerScript& ServerScript::Drop() {
  ScriptStep step;
  step.kind = ScriptStep::Kind::kDrop;
  steps_.push_back(std::move(step));
  return *this;
}

}  // namespace mj::test

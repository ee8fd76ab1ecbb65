#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/MJ13Message.h"
#include "support/ExpectedOperation.h"
#include "support/ScriptStep.h"
#include "support/ServerEvents.h"
#include "wire/ParameterTable.h"

namespace mj::test {

// What a ScriptedServer plays, step by step: events to send, operations to wait for, pauses
// and the drop of the link. Built by chaining:
//
//   ServerScript script;
//   script.SendTable(ServerMJ13Code::START, deal)
//       .ExpectTable(ClientMJ13Code::CHANGE, exchange)
//       .SendWallet(10, 2, 5000)
//       .Drop();
class ServerScript {
 public:
  // Frames an expectation waits for when the script gives no limit.
  static constexpr int kDefaultLimitFrames = 300;

  ServerScript& Send(std::uint8_t code, ParameterTable params);
  // Event 5 carrying a record; the raw form sends a record table as it is (a malformed one, say).
  template <class R>
  ServerScript& SendTable(ServerMJ13Code code, const R& record) {
    return Send(MJ13Message::kEventCode, ServerEvents::Table(code, record));
  }
  ServerScript& SendTable(ServerMJ13Code code, ParameterTable record);
  ServerScript& SendWallet(std::int32_t goldCoin, std::int32_t redGem, std::int32_t silverCoin);
  ServerScript& SendAccess(std::int32_t maxBet, bool bigMunkun, std::int32_t silverCoin,
                           std::int32_t goldCoin, std::int32_t giftSilverCoin);
  ServerScript& SendRollingMessage(const std::string& text);

  ServerScript& Expect(ExpectedOperation expected, int limitFrames = kDefaultLimitFrames);
  template <class R>
  ServerScript& ExpectTable(ClientMJ13Code code, const R& record,
                            int limitFrames = kDefaultLimitFrames) {
    return Expect(ExpectedOperation::Table(code, record), limitFrames);
  }
  ServerScript& ExpectReady(int limitFrames = kDefaultLimitFrames);

  ServerScript& Wait(int frames);
  ServerScript& Drop();

  const std::vector<ScriptStep>& Steps() const { return steps_; }

 private:
  std::vector<ScriptStep> steps_;
};

}  // namespace mj::test

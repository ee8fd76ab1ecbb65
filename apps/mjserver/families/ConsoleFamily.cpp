/*
 * Lets operator sessions steer the running server: announce, disconnect players, plan maintenance
 * and change the event settings. OnConsole checks the operator flag, parses the command and
 * applies it to state_, which sign-in and the bet table read through state(). Commands that change
 * a setting finish with a status report, while the countdown started by a maintenance command is
 * carried out later by Tick.
 */
#include "ConsoleFamily.h"

#include "protocol/RollingMessage.h"
#include "protocol/ServerCode.h"

namespace mj::server {
namespace {

using SC = ServerCode;

}  // namespace

ConsoleFamily::ConsoleFamily(ServerContext& ctx, const Tournament& tournament)
    : ctx_(ctx), tournament_(tournament) {
  // The configuration gives only the starting values; console commands overwrite them in memory.
  state_.giftEvent = ctx.config().giftEvent;
  state_.giftIntervalMinutes = ctx.config().giftIntervalMinutes;
  state_.interstitialMode = ctx.config().interstitialMode;
}

// For operators wherever they are; the command is parsed by ConsoleCommand.
void ConsoleFamily::Register(Operations& operations) {
  operations.Add({SC::Op::kConsole, Operations::kAnySub, Operations::kSignedIn, false, false,
                  StorePurpose::kConsole, "console operation", [this](Call& c) { OnConsole(c); }});
}

void ConsoleFamily::OnConsole(Call& call) {
  const SessionId session = call.session;
  const std::uint8_t sub = call.sub;
  // The operation's row admits every signed-in session, so this is where players are turned away.
  if (!call.player.isOperator) {
    return ctx_.Refuse(session, SC::Op::kConsole, sub, ServerMetrics::Refusal::kNotOperator,
                       "console operation from a player");
  }
  auto command = ConsoleCommand::Parse(call.params);
  if (!command) {
    return ctx_.Refuse(session, SC::Op::kConsole, sub, ServerMetrics::Refusal::kBadRequest,
                       command.error().message());
  }
  using Op = SC::ConsoleOp;
  ctx_.Log("operator session " + std::to_string(session) + ": console " + std::to_string(sub));
  switch (command->subCode) {
    case Op::kBroadcast:
      Broadcast(command->text);
      return;
    case Op::kDisconnectAll:
      DropPlayers();
      return;
    case Op::kStatusReport:
      break;
    case Op::kMaintenance: {
      const std::int32_t minutes = command->number;
      // A negative number calls the maintenance off; 0 or more starts the countdown.
      if (minutes < 0) {
        state_.maintenance = false;
        Broadcast("伺服器維護結束。");
      } else {
        state_.maintenance = true;
        // Widened to 64 bits before multiplying: 5 minutes give 300000 ms, but 40000 minutes give
        // 2400000000, more than 32 bits can hold.
        state_.maintenanceAtMs = ctx_.NowMs() + std::int64_t{minutes} * 60000;
        // Rearms Tick, which would otherwise ignore a second maintenance after the first had run
        // out.
        maintenanceDone_ = false;
        std::string text = "伺服器將於 ";
        text += std::to_string(minutes);
        text += " 分鐘後進行維護，請儘早結束遊戲。";
        Broadcast(text);
      }
      break;
    }
    case Op::kGiftEvent:
      state_.giftEvent = command->flag;
      break;
    case Op::kGiftInterval:
      state_.giftIntervalMinutes = command->number;
      break;
    case Op::kInterstitialMode:
      state_.interstitialMode = command->number;
      break;
    default:
      return;
  }
  SendStatusReport(call);
}

void ConsoleFamily::SendStatusReport(Call& call) {
  ctx_.StoreWork(call, [this, session = call.session] {
    const auto phase = tournament_.PhaseAt(ctx_.NowSeconds());
    std::string top;
    // Without a positive period no ranking is read and the report goes out with an empty top name;
    // the same happens when the ranking fails or has no rows.
    if (phase.period > 0) {
      if (auto rows = ctx_.store().Ranking(phase.period); rows && !rows->empty()) {
        top = rows->front().nickname;
      }
    }
    return [this, session, top](ServerContext::Player&) {
      ctx_.Send(session,
                state_.Report(static_cast<std::int32_t>(ctx_.sessions().OnlineCount()), top));
    };
  });
}

void ConsoleFamily::Broadcast(const std::string& text) {
  const RollingMessage message{.text = text};
  ctx_.sessions().ForEach([this, &message](SessionId id, ServerContext::Player& player) {
    if (player.account != 0) ctx_.Send(id, message);
  });
}

std::size_t ConsoleFamily::DropPlayers() {
  std::size_t dropped = 0;
  ctx_.sessions().ForEach([this, &dropped](SessionId id, ServerContext::Player& player) {
    if (!player.isOperator) {
      ctx_.Drop(id);
      ++dropped;
    }
  });
  return dropped;
}

void ConsoleFamily::Tick(std::int64_t now) {
  // Only the disconnecting happens once. The maintenance flag stays set afterwards, so the bet
  // table keeps turning seat requests away until an operator ends it. With 0 minutes the next tick
  // already passes this test.
  if (!state_.maintenance || maintenanceDone_ || now < state_.maintenanceAtMs) return;
  maintenanceDone_ = true;
  ctx_.Log("maintenance: " + std::to_string(DropPlayers()) + " sessions disconnected");
}

}  // namespace mj::server

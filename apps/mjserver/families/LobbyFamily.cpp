/*
 * Handles the rewards a player can claim in the lobby and the way out of a running table. Both
 * rewards read the wallet in store work, apply a change to it, and then update the session's copy
 * and send the result. Leaving a table touches no coins here: it gives the player up to the seat
 * holder and then to the bet table.
 */
#include "LobbyFamily.h"

#include <optional>
#include <utility>

#include "protocol/LotteryResult.h"
#include "protocol/ServerCode.h"

namespace mj::server {
namespace {

using SC = ServerCode;
}  // namespace

LobbyFamily::LobbyFamily(ServerContext& ctx, SeatHolder& seats, BetTableAccess& betTable, Roll roll)
    : ctx_(ctx),
      seats_(seats),
      betTable_(betTable),
      lobby_(ctx.config().lobby),
      roll_(std::move(roll)) {}

void LobbyFamily::Register(Operations& operations) {
  using O = Operations;
  operations.Add({SC::Op::kLobby, SC::LobbyOp::kRedGemAward, O::kLobby, false, false,
                  StorePurpose::kWallet, "red-gem award", [this](Call& c) { OnRedGemAward(c); }});
  operations.Add({SC::Op::kLobby, SC::LobbyOp::kVideoReward, O::kLobby, false, false,
                  StorePurpose::kWallet, "video reward", [this](Call& c) { OnVideoReward(c); }});
  operations.Add({SC::Op::kLobby, SC::LobbyOp::kLeaveTable, O::kSeated, false, false,
                  StorePurpose::kWallet, "leaving a table", [this](Call& c) { OnLeaveTable(c); }});
}

// One draw while the wallet holds the cost: the cost taken, the prize paid, then the lottery's
// message and the wallet; with fewer gems the wallet alone, which ends the client's requests.
void LobbyFamily::OnRedGemAward(Call& call) {
  ctx_.StoreWork(call, [this, session = call.session, id = call.player.account] {
    auto account = ctx_.store().FindAccountById(id);
    std::optional<Wallet> wallet;
    std::optional<std::int64_t> won;
    if (account && *account) {
      wallet = (*account)->wallet;
      // The roll is made before it is known whether the wallet can pay; with too few gems
      // LotteryDraw gives nothing and the roll is unused.
      const auto draw = lobby_.LotteryDraw(*wallet, roll_(lobby_.TotalWeight()));
      if (draw) {
        if (auto after = ctx_.ChangeWalletOrReport(id, *draw)) {
          wallet = *after;
          // The draw's redGems is the net change, so the cost is added back to show the prize.
          // With a cost of 10 and a prize of 25 the change is 15, and 15 + 10 gives 25.
          won = draw->redGems + lobby_.settings().lotteryCost;
        }
      }
    }
    return [this, session, wallet, won](ServerContext::Player& player) {
      if (!wallet) return ctx_.RefuseNoStoreAnswer(session, SC::Op::kLobby, 2);
      player.wallet = *wallet;
      // won stays empty if the change could not be stored, so no prize is announced that the
      // wallet did not receive.
      if (won) ctx_.Send(session, LotteryResult{.redGems = LobbyRules::Clamp32(*won)});
      ctx_.Send(session, LobbyRules::WalletRecord(*wallet));
    };
  });
}

void LobbyFamily::OnVideoReward(Call& call) {
  ctx_.StoreWork(call, [this, session = call.session, id = call.player.account] {
    auto account = ctx_.store().FindAccountById(id);
    std::optional<Wallet> wallet;
    bool paid = false;
    if (account && *account) {
      wallet = (*account)->wallet;
      if (auto reward = lobby_.VideoReward(*wallet, ctx_.NowSeconds())) {
        if (auto after = ctx_.ChangeWalletOrReport(id, *reward)) {
          wallet = *after;
          paid = true;
        }
      }
    }
    return [this, session, wallet, paid](ServerContext::Player& player) {
      if (!wallet) return ctx_.RefuseNoStoreAnswer(session, SC::Op::kLobby, 3);
      // The refusal is followed by the wallet all the same, so the client ends up with the current
      // figures.
      if (!paid) {
        ctx_.Refuse(session, SC::Op::kLobby, 3, ServerMetrics::Refusal::kCoolingDown,
                    "video reward while cooling down");
      }
      player.wallet = *wallet;
      ctx_.Send(session, LobbyRules::WalletRecord(*wallet));
    };
  });
}

// The seat stays the account's until its hand ends; the player goes to the bet table.
void LobbyFamily::OnLeaveTable(Call& call) {
  seats_.Leave(call.player.account);
  // With the place no longer kSeated, the end of the hand is told as an away result with the
  // wallet. The player counts as in the lobby until SendAccess has read the wallet and sets
  // kBetTable; if that read fails they stay there and can ask for access again.
  call.player.place = SessionRegistry::Place::kLobby;
  betTable_.SendAccess(call.session, call.player, std::exchange(call.timing, std::nullopt));
}

}  // namespace mj::server

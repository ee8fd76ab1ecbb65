#include "TournamentFamily.h"

#include <optional>
#include <utility>

#include "protocol/ServerCode.h"
#include "server/accounts/PasswordHasher.h"
#include "server/lobby/LobbyRules.h"

namespace mj::server {
namespace {

using SC = ServerCode;

// The prize-claim data (3/2): where to send the claim, the account and a code to quote.
ParameterTable PrizeClaimEvent(const std::string& email, const std::string& account,
                               const std::string& code) {
  return ParameterTable{{0, SC::WalletEv::kPrizeClaim}, {1, email}, {2, account}, {3, code}};
}

}  // namespace

TournamentFamily::TournamentFamily(ServerContext& ctx)
    : ctx_(ctx), tournament_(ctx.config().tournament) {}

void TournamentFamily::Register(Operations& operations) {
  using Op = SC::TournamentOp;
  for (const std::uint8_t sub : {Op::kStatus, Op::kJoin, Op::kEndAndClaim, Op::kRanking}) {
    operations.Add({SC::Op::kTournament, sub, Operations::kLobby, false, false,
                    StorePurpose::kTournament, "tournament request",
                    [this](Call& c) { OnRequest(c); }});
  }
}

void TournamentFamily::OnRequest(Call& call) {
  using Op = SC::TournamentOp;
  const std::uint8_t sub = call.sub;
  ctx_.StoreWork(call, [this, session = call.session, sub, id = call.player.account,
                        nickname = call.player.nickname] {
    Store& store = ctx_.store();
    const std::int64_t now = ctx_.NowSeconds();
    Result<ParameterTable> answer = Error("");
    std::optional<Wallet> wallet;
    std::optional<ParameterTable> prize;
    switch (sub) {
      case Op::kStatus:
        answer = tournament_.Status(store, id, now);
        break;
      case Op::kJoin:
        answer = tournament_.Join(store, id, nickname, now);
        break;
      case Op::kEndAndClaim: {
        // An award about to be paid also earns the prize-claim data.
        auto before = tournament_.Status(store, id, now);
        const bool awarded =
            before && before->GetByte(1) == Tournament::kEnded && before->GetInt(5).value_or(0) > 0;
        answer = tournament_.EndAndClaim(store, id, now);
        if (auto account = store.FindAccountById(id); account && *account) {
          wallet = (*account)->wallet;
          const std::string& email = ctx_.config().prizeEmail;
          if (answer && awarded && !email.empty()) {
            const std::string code = PasswordHasher::NewPassword().substr(0, 16);
            if (store.Audit(id, "prize claim code " + code)) {
              prize = PrizeClaimEvent(email, (*account)->name, code);
            }
          }
        }
        break;
      }
      default:
        answer = tournament_.RankingEvent(store, now);
        break;
    }
    return [this, session, sub, answer = std::move(answer), wallet,
            prize](ServerContext::Player& player) {
      if (!answer) {
        return ctx_.Refuse(session, SC::Op::kTournament, sub, ServerMetrics::Refusal::kStoreFailed,
                           "store: " + answer.error().message());
      }
      ctx_.Send(session, SC::Ev::kTournament, *answer);
      if (wallet) {
        player.wallet = *wallet;
        ctx_.Send(session, SC::Ev::kWallet, LobbyRules::WalletEvent(*wallet));
      }
      if (prize) ctx_.Send(session, SC::Ev::kWallet, *prize);
    };
  });
}

}  // namespace mj::server

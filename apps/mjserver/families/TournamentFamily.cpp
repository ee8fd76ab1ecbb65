/*
 * Answers the tournament requests through one handler. Register points the sub-codes at OnRequest,
 * which queues a store job that makes the matching Tournament call. The function this job returns
 * then sends the record, or a refusal, to the session. Only the end-and-claim request can add a
 * wallet and prize-claim data to its answer.
 */
#include "TournamentFamily.h"

#include <optional>
#include <utility>
#include <variant>

#include "protocol/PrizeClaim.h"
#include "protocol/ServerCode.h"
#include "server/accounts/PasswordHasher.h"
#include "server/lobby/LobbyRules.h"

namespace mj::server {
namespace {

using SC = ServerCode;

// The answer to each request: 6/1, 6/2 or 6/4.
using Answer = std::variant<TournamentStatus, TournamentShortStatus, TournamentRanking>;

// Moves a record of one type into the shared variant, or passes its error on, so that the cases
// below can assign to the same answer.
template <class R>
Result<Answer> AnswerOf(Result<R> record) {
  if (!record) return record.error();
  return Answer(std::move(*record));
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
  // The job captures copies, so it holds no reference to the call or its player.
  ctx_.StoreWork(call, [this, session = call.session, sub, id = call.player.account,
                        nickname = call.player.nickname] {
    Store& store = ctx_.store();
    const std::int64_t now = ctx_.NowSeconds();
    Result<Answer> answer = Error("");
    std::optional<Wallet> wallet;
    std::optional<PrizeClaim> prize;
    switch (sub) {
      case Op::kStatus:
        answer = AnswerOf(tournament_.StatusRecord(store, id, now));
        break;
      case Op::kJoin:
        answer = AnswerOf(tournament_.JoinRecord(store, id, nickname, now));
        break;
      case Op::kEndAndClaim: {
        // An award about to be paid also earns the prize-claim data.
        auto before = tournament_.StatusRecord(store, id, now);
        // Judged on the status read before the claim, which may itself change the record. A failed
        // read only means no prize data.
        const bool awarded = before && before->stage == Tournament::kEnded && before->award > 0;
        answer = AnswerOf(tournament_.EndAndClaimRecord(store, id, now));
        // Read after the claim, so that the wallet sent is the stored one as it then stands.
        if (auto account = store.FindAccountById(id); account && *account) {
          wallet = (*account)->wallet;
          const std::string& email = ctx_.config().prizeEmail;
          if (answer && awarded && !email.empty()) {
            const std::string code = PasswordHasher::NewPassword().substr(0, 16);
            // The code is handed out only once its audit entry is written; without it, the answer
            // and wallet still go out.
            if (store.Audit(id, "prize claim code " + code)) {
              prize = PrizeClaim{.email = email, .account = (*account)->name, .code = code};
            }
          }
        }
        break;
      }
      default:
        // Reached by kRanking, the one registered sub-code without a case of its own.
        answer = AnswerOf(tournament_.RankingRecord(store, now));
        break;
    }
    return [this, session, sub, answer = std::move(answer), wallet,
            prize](ServerContext::Player& player) {
      // A wallet read beside a failed claim is dropped here too: the refusal is all the session
      // gets.
      if (!answer) {
        return ctx_.Refuse(session, SC::Op::kTournament, sub, ServerMetrics::Refusal::kStoreFailed,
                           "store: " + answer.error().message());
      }
      std::visit([&](const auto& record) { ctx_.Send(session, record); }, *answer);
      if (wallet) {
        // The online player's copy is brought level with the store before the client is told.
        player.wallet = *wallet;
        ctx_.Send(session, LobbyRules::WalletRecord(*wallet));
      }
      if (prize) ctx_.Send(session, *prize);
    };
  });
}

}  // namespace mj::server

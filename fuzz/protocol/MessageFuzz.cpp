// Arbitrary bytes -> parameter table -> every message record's decoder. What decodes must
// encode to a table that decodes to the same record, and the client's prefix read must be
// complete exactly when the strict decode succeeds, with the same record.
#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/BareMessage.h"
#include "protocol/BetTableAccess.h"
#include "protocol/ConsoleBroadcast.h"
#include "protocol/ConsoleGiftEvent.h"
#include "protocol/ConsoleGiftInterval.h"
#include "protocol/ConsoleInterstitialMode.h"
#include "protocol/ConsoleMaintenance.h"
#include "protocol/DeviceLogin.h"
#include "protocol/GamesServiceLogin.h"
#include "protocol/LoginRefusal.h"
#include "protocol/LoginReply.h"
#include "protocol/LotteryResult.h"
#include "protocol/MessageRecord.h"
#include "protocol/PrizeClaim.h"
#include "protocol/RegisterRequest.h"
#include "protocol/Registered.h"
#include "protocol/RollingMessage.h"
#include "protocol/SeatGrant.h"
#include "protocol/SeatRequest.h"
#include "protocol/StatusReport.h"
#include "protocol/TournamentRanking.h"
#include "protocol/TournamentShortStatus.h"
#include "protocol/TournamentStatus.h"
#include "protocol/VideoRewardPaid.h"
#include "protocol/WalletUpdate.h"
#include "wire/WireCodec.h"

namespace {

// Runs one fuzzer input, read as a single table, through the checks of each listed record type in
// turn. The comma fold calls one lambda per type, so the early return for a table that a type
// refuses ends only that type's checks and the next type still runs. A broken rule traps, which
// the fuzzer reports as a crash together with the input.
template <class... R>
void DecodeAll(const mj::ParameterTable& table) {
  (
      [&] {
        auto record = R::ToData(table);
        const auto prefix = mj::MessageRecord::DecodePrefix<R>(table);
        // Stands before the early return so that refused tables are compared too: a complete
        // prefix without a record traps here.
        if (prefix.complete() != record.has_value()) __builtin_trap();
        if (!record) return;
        if (!(*prefix == *record)) __builtin_trap();
        // Records are compared, not tables, so an input that differs from the encoder's own output
        // is no failure by itself.
        auto again = R::ToData(record->ToDictionary());
        if (!again || !(*again == *record)) __builtin_trap();
      }(),
      ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto table = mj::WireCodec::DecodeTable(std::span<const std::uint8_t>(data, size));
  if (!table.ok()) return 0;
  using namespace mj;
  // A record type is covered only if listed here, and needs ToData, ToDictionary, equality and a
  // DecodePrefix that accepts it.
  DecodeAll<LoginReply, WalletUpdate, LoginRefusal, Registered, PrizeClaim, BetTableAccess,
            SeatGrant, VideoRewardPaid, TournamentStatus, TournamentShortStatus, TournamentRanking,
            LotteryResult, RollingMessage, StatusReport, RegisterRequest, DeviceLogin,
            GamesServiceLogin, SeatRequest, ConsoleBroadcast, ConsoleMaintenance, ConsoleGiftEvent,
            ConsoleGiftInterval, ConsoleInterstitialMode, AlreadyLoggedIn>(*table);
  return 0;
}

#pragma once

#include <cstdint>

namespace mj {

// Every code the game server and the client exchange. An operation (client to server) or an
// event (server to client) is a code byte and a parameter table whose key 0 holds a byte
// sub-code naming the request or answer within the code; the other keys depend on both and are
// read in ascending order. Operation responses are never used: the server answers with events.
struct ServerCode {
  // ---- operations, client to server ----
  struct Op {
    static constexpr std::uint8_t kRegister = 1;    // encrypted (SendE); sign-in
    static constexpr std::uint8_t kLogin = 2;       // encrypted (SendE); sign-in
    static constexpr std::uint8_t kLobby = 3;       // lobby requests; the table's early leave
    static constexpr std::uint8_t kBetTable = 4;    // lobby and bet table
    static constexpr std::uint8_t kTable = 5;       // sub-code = table message code
    static constexpr std::uint8_t kTournament = 6;  // tournament panel in the lobby
    static constexpr std::uint8_t kConsole = 7;     // operator console
  };
  struct RegisterOp {
    static constexpr std::uint8_t kRegister = 1;  // register a device account
  };
  struct LoginOp {
    static constexpr std::uint8_t kDevice = 1;        // log in with the device account
    static constexpr std::uint8_t kGamesService = 2;  // log in with the games-service account
  };
  struct LobbyOp {
    static constexpr std::uint8_t kRedGemAward = 2;  // request the red-gem award
    static constexpr std::uint8_t kVideoReward = 3;  // claim the video reward
    static constexpr std::uint8_t kLeaveTable = 5;   // sent by the table, no other keys
  };
  struct BetTableOp {
    static constexpr std::uint8_t kRequestAccess = 1;  // lobby: ask to enter the bet table
    static constexpr std::uint8_t kRequestSeat = 2;    // ask for a seat with a stake
    static constexpr std::uint8_t kLeave = 5;          // leave the bet table
    static constexpr std::uint8_t kVideoReward = 6;    // claim the video reward
  };
  struct TournamentOp {
    static constexpr std::uint8_t kStatus = 1;
    static constexpr std::uint8_t kJoin = 2;
    static constexpr std::uint8_t kEndAndClaim = 3;
    static constexpr std::uint8_t kRanking = 4;  // ranking rows
  };
  struct ConsoleOp {
    static constexpr std::uint8_t kBroadcast = 1;  // roll a message for every player
    static constexpr std::uint8_t kDisconnectAll = 2;
    static constexpr std::uint8_t kStatusReport = 3;
    static constexpr std::uint8_t kMaintenance = 4;  // announce maintenance
    static constexpr std::uint8_t kGiftEvent = 5;    // gift event 0 on or off
    static constexpr std::uint8_t kGiftInterval = 6;
    static constexpr std::uint8_t kInterstitialMode = 7;
  };

  // ---- events, server to client ----
  struct Ev {
    static constexpr std::uint8_t kRegisterResult = 1;  // sign-in
    static constexpr std::uint8_t kLoginResult = 2;     // sign-in
    static constexpr std::uint8_t kWallet = 3;          // lobby, bet table
    static constexpr std::uint8_t kBetTable = 4;        // lobby, bet table, table
    static constexpr std::uint8_t kTable = 5;           // sub-code = table message code
    static constexpr std::uint8_t kTournament = 6;      // lobby: tournament panel and ranking
    static constexpr std::uint8_t kBroadcast = 7;       // lobby, bet table, table, console
  };
  struct RegisterEv {
    static constexpr std::uint8_t kRegistered = 1;  // carries the server-issued password
    static constexpr std::uint8_t kRefused = 2;
  };
  struct LoginEv {
    static constexpr std::uint8_t kAlreadyLoggedIn = 3;  // logged in elsewhere
    static constexpr std::uint8_t kLoggedIn = 4;         // carries the player state
    static constexpr std::uint8_t kRefused = 5;          // reason in key 1
  };
  // Event 2/4 beyond its player state (keys 1-7): present only while a hand holds the
  // account's seat, so the client goes to the table for its snapshot instead of the lobby.
  struct LoginKey {
    static constexpr std::uint8_t kHandStake = 8;     // 32-bit integer: the hand's stake
    static constexpr std::uint8_t kHandBigStake = 9;  // 32-bit integer: its big-stake multiple
    static constexpr std::uint8_t kHandGold = 10;     // boolean: a big-slam (gold) hand
    // A hand that ended while the account had no session, sent once: its result, the coins
    // it moved for this account (signed) and whether they were gold.
    static constexpr std::uint8_t kAwayResult = 11;  // byte, one of AwayResult
    static constexpr std::uint8_t kAwayCoins = 12;   // 32-bit integer
    static constexpr std::uint8_t kAwayGold = 13;    // boolean
  };
  struct AwayResult {
    static constexpr std::uint8_t kWon = 1;
    static constexpr std::uint8_t kLost = 2;
    static constexpr std::uint8_t kDrawn = 3;
    static constexpr std::uint8_t kVoid = 4;  // no coins moved
  };
  struct LoginRefusal {  // key 1 of LoginEv::kRefused; other values are failure codes
    static constexpr std::uint8_t kServerFull = 6;
    static constexpr std::uint8_t kMaintenance = 7;  // minutes in key 2
  };
  struct WalletEv {
    static constexpr std::uint8_t kUpdate = 1;
    static constexpr std::uint8_t kPrizeClaim = 2;  // lobby
  };
  struct BetTableEv {
    static constexpr std::uint8_t kAccess = 1;  // releases the player to the bet table
    static constexpr std::uint8_t kSeat = 3;    // seated at a game table
    static constexpr std::uint8_t kVideoRewardPaid = 6;
    static constexpr std::uint8_t kMaintenance = 7;
  };
  struct TournamentEv {
    static constexpr std::uint8_t kStatus = 1;
    static constexpr std::uint8_t kShortStatus = 2;
    static constexpr std::uint8_t kRanking = 4;  // ranking rows
    static constexpr std::uint8_t kLottery = 5;  // red-gem lottery result
  };
  struct BroadcastEv {
    static constexpr std::uint8_t kRollingMessage = 1;
    static constexpr std::uint8_t kStatusReport = 3;  // console
  };

  // ---- keys of the events several scenes handle alike ----
  struct WalletUpdateKey {  // event 3/1, all 32-bit integers
    static constexpr std::uint8_t kGoldCoin = 1;
    static constexpr std::uint8_t kRedGem = 2;
    static constexpr std::uint8_t kSilverCoin = 3;
  };
  struct AccessKey {                                    // event 4/1
    static constexpr std::uint8_t kMaxBet = 1;          // 32-bit integer
    static constexpr std::uint8_t kBigMunkun = 2;       // boolean: a big-slam bet table
    static constexpr std::uint8_t kSilverCoin = 3;      // 32-bit integer
    static constexpr std::uint8_t kGoldCoin = 4;        // 32-bit integer
    static constexpr std::uint8_t kGiftSilverCoin = 5;  // 32-bit integer
  };
  struct RollingMessageKey {                  // event 7/1
    static constexpr std::uint8_t kText = 1;  // string
  };

  static constexpr std::uint8_t kSubCodeKey = 0;  // every operation and event
};

}  // namespace mj

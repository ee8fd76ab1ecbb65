#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Result.h"
#include "net/KeyPair.h"

namespace mj::load {

struct ServerTarget {
  std::string host;
  int port = 0;
  KeyPair::PublicKey key{};
};

// mjload's command line.
struct LoadOptions {
  std::vector<ServerTarget> servers;         // --server HOST:PORT:PUBKEYHEX, any number of times
  std::string web;                           // --web http://127.0.0.1:PORT (its ver.json)
  std::optional<KeyPair::PublicKey> webKey;  // --pubkey: the key of the servers it names
  int clients = 10;
  int threads = 4;
  double seconds = 30;
  int opIntervalMs = 2000;
  double dropPercent = 0;
  int stake = 1;
  std::string stateFile;  // device accounts kept for the next run
  std::string audit;      // a command run at the end; its failure fails the run
  bool reconnect = false;
  int answerTimeoutMs = 45000;
  int sourceAddresses = 253;  // 127.0.0.2 .. 127.0.0.(1 + N); 0 binds none
  bool progress = true;
  bool simplePlayer = false;  // --player simple: the simplest legal answers, not the bot's

  static Result<LoadOptions> Parse(const std::vector<std::string>& args);
  static const char* Usage();
};

}  // namespace mj::load

#include "LoadOptions.h"

#include <charconv>
#include <cstdlib>

namespace mj::load {

namespace {

template <class T>
bool Number(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

Result<ServerTarget> ParseServer(const std::string& text) {
  // HOST:PORT:KEY, the key last (64 hex digits, no colon).
  const auto keyColon = text.rfind(':');
  if (keyColon == std::string::npos) return Error("--server wants HOST:PORT:PUBKEYHEX");
  const auto portColon = text.rfind(':', keyColon - 1);
  if (portColon == std::string::npos || portColon == 0) {
    return Error("--server wants HOST:PORT:PUBKEYHEX");
  }
  ServerTarget t;
  t.host = text.substr(0, portColon);
  if (!Number(text.substr(portColon + 1, keyColon - portColon - 1), t.port) || t.port < 1 ||
      t.port > 65535) {
    return Error("--server: the port is not 1 to 65535");
  }
  const auto key = KeyPair::ParsePublicKeyHex(text.substr(keyColon + 1));
  if (!key) return Error("--server: the public key is not 64 hex digits");
  t.key = *key;
  return t;
}

}  // namespace

const char* LoadOptions::Usage() {
  return "usage: mjload [--server HOST:PORT:PUBKEYHEX ...] [--web URL --pubkey HEX] [options]\n"
         "  the first sign-in spreads the clients over the --server list (else asks --web's\n"
         "  /mahjong/ver.json); a later one asks --web when given, else takes the next server\n"
         "  --clients N            headless clients (10)\n"
         "  --threads N            threads servicing them (4)\n"
         "  --seconds S            how long they play (30)\n"
         "  --op-interval-ms MS    one table operation per client this often (2000; 0 = as\n"
         "                         fast as the server answers)\n"
         "  --drop PERCENT         received datagrams the transport drops (0)\n"
         "  --stake N              the stake of every seat request (1)\n"
         "  --state FILE           device accounts: read if present, written at the end\n"
         "  --reconnect            sign in again (through --web, else the next --server)\n"
         "                         after a link drops, with back-off\n"
         "  --answer-timeout-ms MS an answer later than this is lost (45000)\n"
         "  --source-addresses N   bind client i to 127.0.0.(2 + i % N) (253; 0: no bind)\n"
         "  --audit CMD            run CMD (through /bin/sh) at the end; failing fails the run\n"
         "  --player bot|simple    play as the server's bot does (bot), or give the simplest\n"
         "                         legal answers: discard the draw, pass, win when offered\n"
         "  --quiet                no progress line\n"
         "exit status: 0 clean, 1 a lost or duplicated answer, a protocol error, a wallet that\n"
         "does not add up or a failed audit, 2 bad arguments or no client could start\n";
}

Result<LoadOptions> LoadOptions::Parse(const std::vector<std::string>& args) {
  LoadOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> Result<std::string> {
      if (i + 1 >= args.size()) return Error(a + " wants a value");
      return args[++i];
    };
    auto integer = [&](int& out, int low, int high) -> Result<void> {
      auto v = value();
      if (!v) return v.error();
      if (!Number(*v, out) || out < low || out > high) {
        return Error(a + " wants a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high));
      }
      return {};
    };
    auto real = [&](double& out, double low, double high) -> Result<void> {
      auto v = value();
      if (!v) return v.error();
      char* end = nullptr;
      out = std::strtod(v->c_str(), &end);
      if (v->empty() || end != v->c_str() + v->size() || !(out >= low && out <= high)) {
        return Error(a + " wants a number from " + std::to_string(low) + " to " +
                     std::to_string(high));
      }
      return {};
    };
    auto text = [&](std::string& out) -> Result<void> {
      auto v = value();
      if (!v) return v.error();
      out = *v;
      return {};
    };
    Result<void> ok;
    if (a == "--server") {
      auto v = value();
      if (!v) return v.error();
      auto t = ParseServer(*v);
      if (!t) return t.error();
      o.servers.push_back(*t);
    } else if (a == "--web") {
      auto v = value();
      if (!v) return v.error();
      if (v->rfind("http://", 0) != 0 && v->rfind("https://", 0) != 0) {
        return Error("--web wants an http:// or https:// address");
      }
      o.web = *v;
    } else if (a == "--pubkey") {
      auto v = value();
      if (!v) return v.error();
      o.webKey = KeyPair::ParsePublicKeyHex(*v);
      if (!o.webKey) return Error("--pubkey is not 64 hex digits");
    } else if (a == "--clients") {
      ok = integer(o.clients, 1, 100000);
    } else if (a == "--threads") {
      ok = integer(o.threads, 1, 256);
    } else if (a == "--seconds") {
      ok = real(o.seconds, 0.1, 86400);
    } else if (a == "--op-interval-ms") {
      ok = integer(o.opIntervalMs, 0, 600000);
    } else if (a == "--drop") {
      ok = real(o.dropPercent, 0, 90);
    } else if (a == "--stake") {
      ok = integer(o.stake, 1, 1000000);
    } else if (a == "--state") {
      ok = text(o.stateFile);
    } else if (a == "--audit") {
      ok = text(o.audit);
    } else if (a == "--reconnect") {
      o.reconnect = true;
    } else if (a == "--answer-timeout-ms") {
      ok = integer(o.answerTimeoutMs, 100, 3600000);
    } else if (a == "--source-addresses") {
      ok = integer(o.sourceAddresses, 0, 253);
    } else if (a == "--player") {
      std::string style;
      ok = text(style);
      if (ok && style != "bot" && style != "simple") return Error("--player is bot or simple");
      o.simplePlayer = style == "simple";
    } else if (a == "--quiet") {
      o.progress = false;
    } else {
      return Error("unknown argument " + a);
    }
    if (!ok) return ok.error();
  }
  if (o.servers.empty() && o.web.empty()) return Error("name a --server or a --web host");
  if (!o.web.empty() && !o.webKey) return Error("--web wants --pubkey too");
  return o;
}

}  // namespace mj::load

/*
 * Turns the argument list, without the program name, into a ClientOptions value in one
 * left-to-right pass, stopping at the first argument it cannot use. The settings' own arguments
 * are recognised only to be stepped over, because another parser reads the same list. Usage is the
 * help text, kept by hand beside the parser, so a new option or limit has to be changed in both.
 */
#include "client/ClientOptions.h"

#include <charconv>
#include <system_error>
#include <utility>

namespace mj {
namespace {

Error Fail(std::string message) { return Error(std::move(message)); }

}  // namespace

Result<ClientOptions> ClientOptions::Parse(std::span<const std::string> args) {
  ClientOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--help" || a == "-h") {
      // Does not return early: a bad argument after --help still makes the parse fail.
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--reconnect") {
      // The same count is written out in the Usage text.
      o.reconnects = 3;
    } else if (a == "--measure") {
      o.measure = true;
    } else if (a == "--settings" || a == "--set") {
      if (!hasValue) return Fail(a + " needs a value");
      // Skips the value unread, so it is not taken for an option of the client.
      ++i;
    } else if (a.starts_with("--settings=") || a.starts_with("--set=")) {
      // Here the value is part of the same argument, so there is nothing more to skip.
      continue;
    } else if (a == "--frames") {
      if (!hasValue) return Fail("--frames needs a count");
      const std::string& v = args[++i];
      std::uint64_t n = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      // The whole text must be digits: "12x" stops at the x, "-5" is refused for an unsigned type,
      // and a number too big for 64 bits sets ec. Zero is refused because a frames value of 0
      // means no limit.
      if (ec != std::errc() || end != v.data() + v.size() || n == 0) {
        return Fail("--frames needs a whole number above 0");
      }
      o.frames = n;
    } else if (a == "--assets") {
      if (!hasValue) return Fail("--assets needs a folder");
      // A repeated option overwrites the earlier one, so the last folder given wins.
      o.assetsDir = args[++i];
    } else {
      return Fail("unknown argument " + a + " (see --help)");
    }
  }
  return o;
}

std::string ClientOptions::Usage() {
  return R"(usage: client [options]

Runs the game: sign-in, the lobby, the bet table and the table, against the game server that
the web host's version document names.

options:
  --settings PATH    the settings file (default: $MJ_SETTINGS, else the tree's
                     config/settings.json; every key is described in config/settings.md)
  --set KEY=VALUE    override one setting; any number of times. The environment
                     overrides the file too: MJ_<KEY>, e.g. MJ_WEB_HOST
  --headless         no window: frames of 1/60 s on the headless backend
  --autoplay         an automatic player: signs in with the device account, plays
                     one hand at the bet table's stake and quits, printing each step
  --reconnect        with --autoplay: after a connection error, confirm its dialog and
                     sign in again (up to 3 times), as a player would, instead of ending
  --measure          in a window, frames as fast as they go: prints when the sign-in
                     scene is drawn, the memory, and the frame times at the table
  --frames N         stop after N frames
  --assets DIR       the generated card pictures and sounds
  --help             this text

pointing it at a server:
  --set web_host=https://web.example       where /mahjong/ver.json is fetched; its ip_port
                                           names the game server
  --set server_public_key=<64 hex digits>  the game server's public key, which the
                                           link pins

exit status: 0 when the game ends, 1 when no window can be opened, 2 for bad arguments or
settings, 3 when an automatic run meets a connection error.

headless, SIGTSTP is an app switch: the scenes hear of the pause, then the process stops
until SIGCONT, as a phone freezes an app in the background, and the scenes hear of the resume.
)";
}

}  // namespace mj

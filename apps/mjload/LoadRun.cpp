/*
 * Simulates many players at once: a set of worker threads steps headless clients while the calling
 * thread keeps time and prints progress. Run fills up the account list, hands each client a shared
 * ClientEnv, waits for an end condition, then joins the threads before it saves the accounts and
 * builds the LoadReport. Clients reach back through the callbacks in that environment: PickServer
 * for a server to sign in to, and Sayer for their own lines. The counters live in one LoadStats,
 * which the threads fill and the report reads after the join.
 */
#include "LoadRun.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/DeviceAccount.h"
#include "app/getMJServerMsg.h"

namespace mj::load {

namespace {

// The clients' own lines: all of the first few, then one in a thousand, so that a server
// dropping a thousand players does not bury the progress line.
class Sayer {
 public:
  explicit Sayer(std::ostream* out) : out_(out) {}
  void Say(const std::string& line) {
    if (out_ == nullptr) return;
    std::lock_guard lock(mutex_);
    ++lines_;
    if (lines_ <= 20 || lines_ % 1000 == 0) {
      *out_ << line << (lines_ > 20 ? " (" + std::to_string(lines_) + " lines so far)" : "")
            << "\n";
      out_->flush();
    }
  }

 private:
  std::ostream* out_;
  std::mutex mutex_;
  long lines_ = 0;
};

// Appends to out rather than replacing it. All three numbers are passed to every format, and
// printf ignores those a format does not use, so callers fill up with 0. A format may hold at most
// three conversions, each for a double, and text past 159 characters is cut.
char Fmt(std::string& out, const char* format, double a, double b, double c) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c);
  out += text;
  return 0;
}

}  // namespace

// Builds the whole report in one string and writes it once. Errors are listed by kind in the map's
// order, and the kinds that LoadStats::Fails names are marked.
void LoadReport::Print(std::ostream& out) const {
  std::string text;
  text += "clients: " + std::to_string(clients) + "\n";
  text += "logins: " + std::to_string(logins);
  Fmt(text, " (all clients' first sign-in at %.0f logins/s)\n", loginsPerSecond, 0, 0);
  text += "hands completed: " + std::to_string(hands) + "\n";
  text += "operations sent: " + std::to_string(operations) + "\n";
  Fmt(text, "operation latency: median %.2f ms, p99 %.2f ms, worst %.2f ms", latency.medianMs,
      latency.p99Ms, latency.worstMs);
  text += " (" + std::to_string(latency.count) + " bet-table and table operations)\n";
  Fmt(text, "operation latency after the sign-in wave: median %.2f ms, p99 %.2f ms, worst %.2f ms",
      steadyLatency.medianMs, steadyLatency.p99Ms, steadyLatency.worstMs);
  text += " (" + std::to_string(steadyLatency.count) + ", from 5 s after the last first sign-in)\n";
  Fmt(text, "sign-in latency: median %.2f ms, p99 %.2f ms, worst %.2f ms", signInLatency.medianMs,
      signInLatency.p99Ms, signInLatency.worstMs);
  text += " (" + std::to_string(signInLatency.count) + " registrations and logins)\n";
  text +=
      "reconnects: " + std::to_string(reconnects) + ", rejoins: " + std::to_string(rejoins) + "\n";
  if (errors.empty()) text += "errors: none\n";
  for (const auto& [kind, count] : errors) {
    text += "errors: " + kind + ": " + std::to_string(count) +
            (LoadStats::Fails(kind) ? " (fails the run)" : "") + "\n";
  }
  out << text;
}

Result<ServerTarget> LoadRun::PickServer(int client, int attempt) const {
  // The first sign-in spreads the clients over the servers named; a later one asks the web host
  // when there is one (it may hand out another server), else takes the next server.
  if (!options_.servers.empty() && (options_.web.empty() || attempt == 0)) {
    const auto n = options_.servers.size();
    // The attempt shifts the choice, so a client does not retry the same server when there are
    // several. With three servers, client 4 gets index 1 on attempt 0 and index 2 on attempt 1.
    return options_.servers[static_cast<std::size_t>(client + attempt) % n];
  }
  // As the client signs in: the version document names the game server (its last entry).
  getMJServerMsg fetch(true);
  fetch.Get(options_.web + "/mahjong/ver.json");
  if (fetch.responseCode != 200) return Error("ver.json: no answer");
  const auto doc = getMJServerMsg::ParseDocument(fetch.JsonStr);
  const auto endpoints = doc ? doc->ReadArray("ip_port") : std::nullopt;
  if (!endpoints || endpoints->empty()) return Error("ver.json names no server");
  const auto ip = endpoints->back().ReadString("ip");
  const auto port = endpoints->back().ReadInt32("port");
  // ReadInt32 can yield a number that is no port, so the range is checked before the target is
  // filled.
  if (!ip || !port || *port < 1 || *port > 65535) return Error("ver.json: a bad ip_port");
  ServerTarget t;
  t.host = *ip;
  t.port = *port;
  // The document gives only host and port; the key comes from the options, so webKey has to be set
  // whenever web is used.
  t.key = *options_.webKey;
  return t;
}

Result<LoadReport> LoadRun::Run(std::ostream* progress, const std::atomic<bool>* interrupt) {
  std::vector<LoadAccount> accounts;
  if (!options_.stateFile.empty()) {
    auto read = AccountFile::Read(options_.stateFile);
    if (!read) return read.error();
    accounts = std::move(read).value();
  }
  // Accounts read from the file are used first and new ones fill the gap: 30 stored accounts and
  // 50 clients make 20 new ones. The list reaches its full size before any thread starts, because
  // the threads index into it.
  while (accounts.size() < static_cast<std::size_t>(options_.clients)) {
    accounts.push_back({DeviceAccount::NewGuid(), ""});
  }

  LoadStats stats;
  Sayer sayer(progress);
  ClientEnv env;
  env.options = &options_;
  env.stats = &stats;
  env.start = LoadClock::now();
  // The callbacks refer to this LoadRun and to the local sayer and stats, so every thread has to
  // be joined before Run returns.
  env.pickServer = [this](int client, int attempt) { return PickServer(client, attempt); };
  env.say = [&sayer](const std::string& line) { sayer.Say(line); };
  env.tap = tap_;

  // No more threads than clients, so that no thread is left without one.
  const int threads = std::min(options_.threads, options_.clients);
  std::atomic<bool> stop{false};
  std::atomic<int> finished{0};  // threads whose every client has given up
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      std::vector<std::unique_ptr<LoadClient>> mine;
      // Deals the clients out in turn: with 10 clients and 4 threads, thread 1 takes clients 1, 5
      // and 9. Each client is created, stepped and destroyed on one thread.
      for (int i = t; i < options_.clients; i += threads) {
        mine.push_back(std::make_unique<LoadClient>(i, accounts[static_cast<std::size_t>(i)], env));
      }
      const auto pause = std::chrono::microseconds(200);
      bool counted = false;
      while (!stop.load()) {
        const auto now = LoadClock::now();
        bool all = true;
        for (auto& c : mine) {
          // Step comes before the test, so each client gets its turn even when an earlier one is
          // not done.
          c->Step(now);
          all = all && c->Done();
        }
        // A thread adds itself to finished once only; counting it on each round would end the run
        // while other threads still had live clients.
        if (all && !counted) {
          counted = true;
          ++finished;
        }
        std::this_thread::sleep_for(pause);
      }
      for (auto& c : mine) c->Stop();
      // The disconnects go out, so the server frees the sessions at once.
      const auto until = LoadClock::now() + std::chrono::seconds(3);
      bool all = false;
      // Stopped clients still need Step to get their disconnects out. The loop ends when all are
      // done, or after 3 seconds if a server does not answer.
      while (!all && LoadClock::now() < until) {
        all = true;
        const auto now = LoadClock::now();
        for (auto& c : mine) {
          c->Step(now);
          all = all && c->Done();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }

  const auto end =
      env.start + std::chrono::milliseconds(static_cast<long>(options_.seconds * 1000));
  auto nextLine = env.start + std::chrono::seconds(1);
  // Three things end the run: the time is up, the caller's interrupt is set, or every thread has
  // reported its clients done. The 20 ms sleep bounds how late this is noticed.
  while (LoadClock::now() < end && !(interrupt != nullptr && interrupt->load()) &&
         finished.load() < threads) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (LoadClock::now() < nextLine) continue;
    // Moves on by a fixed second instead of restarting from now, so a late line does not push back
    // the ones after it.
    nextLine += std::chrono::seconds(1);
    // Taken even when there is no progress stream, which keeps the window from growing through the
    // whole run.
    const auto window = stats.TakeWindow();
    if (progress != nullptr) {
      std::string line;
      const double t = std::chrono::duration<double>(LoadClock::now() - env.start).count();
      Fmt(line, "[%4.0f s] ", t, 0, 0);
      line += "signed in " + std::to_string(stats.signedIn.load()) + "/" +
              std::to_string(options_.clients) + ", seated " + std::to_string(stats.seated.load()) +
              ", hands " + std::to_string(stats.hands.load());
      Fmt(line, ", op median %.2f ms p99 %.2f ms", window.medianMs, window.p99Ms, 0);
      line +=
          " (" + std::to_string(window.count) + "), errors " + std::to_string(stats.ErrorCount());
      *progress << line << "\n";
      progress->flush();
    }
  }
  stop = true;
  // After the joins nothing changes the counters or the accounts any more, so the state file and
  // the report below see final values.
  for (auto& r : running) r.join();

  if (!options_.stateFile.empty()) {
    auto written = AccountFile::Write(options_.stateFile, accounts);
    // A failed write does not lose the run's figures: it is counted as an error of a kind that
    // does not fail the run. This has to precede the copy of the errors into the report.
    if (!written) stats.Count("state file not written: " + written.error().message());
  }

  LoadReport report;
  report.clients = options_.clients;
  report.logins = stats.logins.load();
  const auto last = stats.LastFirstLoginMicros();
  // Zero means no client signed in, and the rate then stays 0 instead of dividing by it. With 500
  // clients and the last first sign-in at 2,500,000 microseconds the rate is 200 a second.
  if (last > 0) report.loginsPerSecond = options_.clients * 1e6 / static_cast<double>(last);
  report.hands = stats.hands.load();
  report.operations = stats.operations.load();
  report.reconnects = stats.reconnects.load();
  report.rejoins = stats.rejoins.load();
  report.latency = stats.All();
  report.signInLatency = stats.All(true);
  // Microseconds become milliseconds, plus the 5 seconds of settling: 2,500,000 gives 2,500 +
  // 5,000, so operations that ended from 7,500 ms on are counted.
  report.steadyLatency = stats.Since(static_cast<std::uint32_t>(last / 1000 + 5000));
  report.errors = stats.Errors();
  report.failed = stats.Failed();
  return report;
}

}  // namespace mj::load

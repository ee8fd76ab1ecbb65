// mjload: many headless players against one or more game servers, with the figures at the end.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "LoadRun.h"

namespace {

// Global because a signal handler receives no context of its own; Run polls it through a pointer.
std::atomic<bool> gInterrupted{false};

// Only sets the flag, as little else is allowed in a signal handler. The run then ends the normal
// way, with its disconnects, state file and report.
extern "C" void OnSignal(int) { gInterrupted = true; }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << mj::load::LoadOptions::Usage();
    return 0;
  }
  auto options = mj::load::LoadOptions::Parse(args);
  if (!options) {
    std::cerr << "mjload: " << options.error().message() << "\n" << mj::load::LoadOptions::Usage();
    // Exit status 2 means the run could not be carried out, as against 1 for a run that failed and
    // 0 for one that did not.
    return 2;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // Copied out first, because the options are moved into the run below.
  const std::string audit = options->audit;
  const bool progress = options->progress;
  mj::load::LoadRun run(std::move(options).value());
  // Progress goes to stderr, so stdout holds just the report and the result.
  auto report = run.Run(progress ? &std::cerr : nullptr, &gInterrupted);
  if (!report) {
    std::cerr << "mjload: " << report.error().message() << "\n";
    return 2;
  }
  report->Print(std::cout);
  bool failed = report->failed;
  if (!audit.empty()) {
    // Flushed so that this line comes before anything the command itself prints.
    std::cout << "audit: " << audit << "\n" << std::flush;
    // The operator's own command, run as given.
    const int status = std::system(audit.c_str());
    // Any status but 0 fails the run, including a command that could not be started.
    const bool clean = status == 0;
    std::cout << "audit: " << (clean ? "clean" : "FAILED") << "\n";
    failed = failed || !clean;
  }
  std::cout << "result: " << (failed ? "FAILED" : "clean") << "\n";
  return failed ? 1 : 0;
}

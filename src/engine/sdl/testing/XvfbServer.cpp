/*
 * Launches Xvfb as a child process and learns its display number through a pipe. Start gives the
 * child the write end, then polls the read end until a full line has arrived; that line becomes
 * display_. The object takes the process id before the wait begins, so a failed start and a normal
 * end both go through the destructor, which signals the child and waits for it.
 */
#include "engine/sdl/testing/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace mj {
namespace {

constexpr int kStartTimeoutMs = 30000;

// Retries when a signal interrupts the wait, so the child does not stay behind as a zombie.
void Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

Result<std::unique_ptr<XvfbServer>> XvfbServer::Start(int width, int height) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    return Error("pipe failed");
  }
  // The write end goes to Xvfb as descriptor 3, without close-on-exec.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> args = {"Xvfb", "-displayfd", "3",   "-screen", "0",
                                   screen, "-nolisten",  "tcp", "-noreset"};
  std::vector<char*> argv;
  for (auto& a : args) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy must go: with it open, read would never see end of file if Xvfb exits early,
  // and the wait would last the full timeout.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return Error("Xvfb could not be started (Debian package xvfb)");
  }
  std::unique_ptr<XvfbServer> server(new XvfbServer());
  server->pid_ = pid;
  // Xvfb writes the display number and a newline once it is ready for clients.
  std::string number;
  bool done = false;
  while (!done) {
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, kStartTimeoutMs);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready <= 0) {
      break;
    }
    char buf[32];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;  // Xvfb ended without a display
    }
    // The number may come in pieces, so digits gather across reads until the newline: "9" then
    // "9\n" gives ":99".
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == '\n') {
        done = true;
        break;
      }
      number += buf[i];
    }
  }
  close(fds[0]);
  if (!done || number.empty()) {
    return Error("Xvfb did not report a display");  // the destructor stops it
  }
  server->display_ = ":" + number;
  return server;
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    Reap(pid_);
  }
}

}  // namespace mj

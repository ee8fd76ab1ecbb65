#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace mj::test {

// A program run by the tests, its standard output and error read together.
struct Running {
  pid_t pid = 0;
  FILE* out = nullptr;  // standard output and error together
};

inline Running Spawn(const std::vector<std::string>& args) {
  int pipeFds[2];
  EXPECT_EQ(::pipe(pipeFds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Running r;
  EXPECT_EQ(posix_spawn(&r.pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  r.out = ::fdopen(pipeFds[0], "r");
  return r;
}

// Reads lines until one holds the text (or the output ends); all of them.
inline std::string ReadUntil(FILE* out, const std::string& text) {
  std::string all;
  char line[512];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    all += line;
    if (std::string(line).find(text) != std::string::npos) break;
  }
  return all;
}

inline int Finish(Running& r) {
  int status = 0;
  ::waitpid(r.pid, &status, 0);
  std::fclose(r.out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace mj::test

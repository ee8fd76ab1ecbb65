#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace mj::test {

// Runs a program found on PATH with a fixed argument vector (no shell) and waits for it.
class Subprocess {
 public:
  // The exit status, or -1 when the program could not be started or did not exit normally.
  // Its standard output and error go to /dev/null.
  static int Run(const std::vector<std::string>& args) { return Spawn(args, "/dev/null"); }

  struct Outcome {
    int status = -1;     // as Run returns it
    std::string output;  // standard output and error, interleaved
  };
  // The same, keeping what the program wrote.
  static Outcome RunCaptured(const std::vector<std::string>& args) {
    std::string path = (std::filesystem::temp_directory_path() / "mj_out_XXXXXX").string();
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return {};
    ::close(fd);
    Outcome out;
    out.status = Spawn(args, path);
    std::ifstream in(path, std::ios::binary);
    out.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return out;
  }

 private:
  static int Spawn(const std::vector<std::string>& args, const std::string& outputFile) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
};

}  // namespace mj::test

// Another program that uses a generator: util-linux's flock(1) holding the
// lock on its device node, as serial programs on Linux take it, until it is
// let go. Started with posix_spawn, so that a test program with threads
// (the window's) can use it too.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace lockholder {

// Starts argv with the given descriptors as its standard input and output
// (-1: left as they are). Returns its process id, or -1.
inline pid_t spawn(std::vector<std::string> args, int input = -1, int output = -1) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, 0);
  if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, 1);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

inline int waitExit(pid_t pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether another program could take the node's lock at this moment.
inline bool otherProgramCanLock(const std::string& path) {
  return waitExit(spawn({"flock", "--nonblock", "--conflict-exit-code", "99", path, "true"})) == 0;
}

class LockHolder {
 public:
  // Returns once flock holds the lock (holding() true) or gave up waiting
  // for it after timeoutMs.
  explicit LockHolder(const std::string& path, int timeoutMs = 5000) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    // flock itself holds the lock (its command does not inherit it) and
    // lets it go when the command ends: when its input is closed.
    pid_ = spawn({"flock", "--close", "--timeout", std::to_string(timeoutMs / 1000 + 1), path, "sh",
                  "-c", "echo ready; exec cat >/dev/null"},
                 in[0], out[1]);
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    pollfd ready{out[0], POLLIN, 0};
    char line[16] = {};
    holding_ = pid_ > 0 && poll(&ready, 1, timeoutMs) == 1 && read(out[0], line, sizeof line) > 0 &&
               std::string(line).rfind("ready", 0) == 0;
    close(out[0]);
  }
  ~LockHolder() { letGo(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool holding() const { return holding_; }
  pid_t pid() const { return pid_; }

  // Ends its command, and with it flock and its lock.
  void letGo() {
    if (input_ >= 0) close(input_);
    input_ = -1;
    if (pid_ > 0) waitExit(pid_);
    pid_ = -1;
    holding_ = false;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  bool holding_ = false;
};

}  // namespace lockholder

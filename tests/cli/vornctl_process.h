// vornctl started as the user starts it: a child process with its own
// standard input, output and error (pipes, so not a terminal), read until it
// ends or a deadline passes, and signals sent to it while it runs.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace vornctltest {

struct Result {
  int exitCode = -1;  // -1: did not end in time (it was killed), or a signal ended it
  int signal = 0;     // the signal that ended it, if one did
  std::string out;
  std::string err;
};

class Process {
 public:
  // program: the path vornctl is started as (its folder is its appDir).
  // environment: NAME=value entries set for the child over the test's own.
  Process(const std::string& program, const std::vector<std::string>& args,
          const std::string& input = "", const std::vector<std::string>& environment = {}) {
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
      return;
    // Made before the fork: the child of a threaded process only execs.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    for (char** entry = environ; *entry; ++entry) {
      const std::string name = std::string(*entry).substr(0, std::string(*entry).find('='));
      bool overridden = false;
      for (const std::string& own : environment) overridden |= own.rfind(name + "=", 0) == 0;
      if (!overridden) variables.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      ::execve(program.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (!input.empty()) {
      const ssize_t written = ::write(in[1], input.data(), input.size());
      (void)written;
    }
    ::close(in[1]);
    outFd_ = out[0];
    errFd_ = err[0];
  }
  ~Process() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0) ::close(outFd_);
    if (errFd_ >= 0) ::close(errFd_);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Reads output until text has appeared on standard output or the deadline passed.
  bool waitForOutput(const std::string& text, int timeoutMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (result_.out.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= deadline || !readSome(50)) return false;
    }
    return true;
  }

  void signal(int number) { ::kill(pid_, number); }
  pid_t pid() const { return pid_; }
  // Stops reading standard output, as a pipe's reader that ends.
  void closeOutput() {
    if (outFd_ >= 0) ::close(outFd_);
    outFd_ = -1;
  }

  // Reads everything until the process ends (killed after timeoutMs).
  Result finish(int timeoutMs = 30000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (readSome(50)) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(pid_, SIGKILL);
        break;
      }
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ended_ = true;
    result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result_;
  }

 private:
  // Waits up to ms for output; false once both pipes are at their end.
  bool readSome(int ms) {
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    if (outFd_ < 0 && errFd_ < 0) return false;
    ::poll(fds, 2, ms);
    int* owners[2] = {&outFd_, &errFd_};
    std::string* texts[2] = {&result_.out, &result_.err};
    for (int i = 0; i < 2; ++i) {
      if (*owners[i] < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(*owners[i], buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        ::close(*owners[i]);
        *owners[i] = -1;
      }
    }
    return outFd_ >= 0 || errFd_ >= 0;
  }

  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  bool ended_ = false;
  Result result_;
};

inline Result run(const std::string& program, const std::vector<std::string>& args,
                  const std::string& input = "", const std::vector<std::string>& environment = {}) {
  Process process(program, args, input, environment);
  return process.finish();
}

}  // namespace vornctltest

// A ser2net serial port server for the tests: started in the foreground on
// the loopback interface, on a free port, with a YAML file made here, in
// front of a pseudo-terminal (the simulated generator's line). It can be
// stopped and started again on the same port, as a server that goes away
// in the middle of a monitored run and comes back.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace ser2nettest {

enum class Mode { Rfc2217, Raw };

inline bool installed() {
  return ::access("/usr/sbin/ser2net", X_OK) == 0;
}

// A port on 127.0.0.1 that nothing listens on now.
inline int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

// Whether something listens on 127.0.0.1:port, from the kernel's table of
// sockets (a probe connection would be a client of the server).
inline bool listening(int port) {
  std::ifstream table("/proc/net/tcp");
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
  std::string line;
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (local == wanted && state == "0A") return true;
  }
  return false;
}

class Server {
 public:
  // devicePath: the line's node (a link is followed); folder: where the
  // YAML file and the server's log go. lineSpeed: the speed the server opens
  // the line with ("9600n81" for rfc2217 shows that the client set it).
  // promptReplies: each reply goes out at once (tcp(nodelay), chardelay
  // off, as the README's file has it); false keeps ser2net's defaults.
  Server(const std::string& devicePath, Mode mode, const std::string& folder,
         const std::string& lineSpeed = "230400n81", bool promptReplies = true)
      : mode_(mode), folder_(folder), lineSpeed_(lineSpeed), promptReplies_(promptReplies) {
    char resolved[PATH_MAX];
    device_ = ::realpath(devicePath.c_str(), resolved) ? resolved : devicePath;
  }
  ~Server() { stop(); }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Starts the server and waits until it listens. The first start picks a
  // free port (another one when the server cannot take it); a later one
  // uses the same port again.
  bool start() {
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (port_ == 0 || (attempt > 0 && !restarted_)) port_ = freePort();
      if (port_ != 0 && launch()) {
        restarted_ = true;
        return true;
      }
      stop();
    }
    return false;
  }

  // Ends the server (its clients see their connection end).
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
  }

  bool running() const { return pid_ > 0; }
  int port() const { return port_; }
  std::string address() const {
    return std::string(mode_ == Mode::Rfc2217 ? "rfc2217" : "tcp") +
           "://127.0.0.1:" + std::to_string(port_);
  }
  // What the server wrote (its debug output).
  std::string log() const {
    std::ifstream file(folder_ + "/ser2net.log");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

 private:
  bool launch() {
    const std::string config = folder_ + "/ser2net.yaml";
    {
      std::ofstream yaml(config);
      const std::string tcp = promptReplies_ ? "tcp(nodelay)" : "tcp";
      yaml << "connection: &generator\n"
           << "  accepter: " << (mode_ == Mode::Rfc2217 ? "telnet(rfc2217)," + tcp : tcp)
           << ",127.0.0.1," << port_ << "\n"
           << "  connector: serialdev," << device_ << "," << lineSpeed_ << ",local\n";
      if (promptReplies_) yaml << "  options:\n    chardelay: false\n";
    }
    const std::string log = folder_ + "/ser2net.log";
    pid_ = ::fork();
    if (pid_ == 0) {
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
      }
      ::execl("/usr/sbin/ser2net", "ser2net", "-n", "-d", "-c", config.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      if (listening(port_)) return true;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  Mode mode_;
  std::string folder_;
  std::string lineSpeed_;
  bool promptReplies_ = true;
  std::string device_;
  int port_ = 0;
  bool restarted_ = false;
  pid_t pid_ = -1;
};

}  // namespace ser2nettest

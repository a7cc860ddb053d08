// Test helpers for the device link: a temporary device folder (named to the
// code under test through VORN_DEVICE_DIR), a raw pseudo-terminal pair whose
// master plays the generator's side of the line, and a peer thread that is
// always joined.
#pragma once

#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace testpty {

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

inline long msSince(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// CPU time of the calling thread, in milliseconds.
inline double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A fresh folder that VORN_DEVICE_DIR points at while the object lives.
class DeviceFolder {
 public:
  DeviceFolder() {
    char name[] = "/tmp/vorn-devices-XXXXXX";
    path_ = mkdtemp(name);
    setenv("VORN_DEVICE_DIR", path_.c_str(), 1);
  }
  ~DeviceFolder() {
    unsetenv("VORN_DEVICE_DIR");
    nftw(
        path_.c_str(),
        [](const char* entry, const struct stat*, int, FTW*) { return ::remove(entry); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
  DeviceFolder(const DeviceFolder&) = delete;
  DeviceFolder& operator=(const DeviceFolder&) = delete;

  const std::string& path() const { return path_; }

  // Links name (which may hold sub-folders) in the folder to target.
  void link(const std::string& name, const std::string& target) const {
    const std::string full = path_ + "/" + name;
    for (std::size_t slash = full.find('/', path_.size() + 1); slash != std::string::npos;
         slash = full.find('/', slash + 1))
      mkdir(full.substr(0, slash).c_str(), 0700);
    ::unlink(full.c_str());
    if (symlink(target.c_str(), full.c_str()) != 0) std::perror("symlink");
  }
  void remove(const std::string& name) const { ::unlink((path_ + "/" + name).c_str()); }

 private:
  std::string path_;
};

// A pseudo-terminal pair. The slave is set raw before anything is written and
// stays open here too, so that the master keeps its data when the code under
// test closes its own descriptor.
class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    slavePath_ = ptsname(master_);
    slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
  }
  ~Pty() {
    unplug();
    if (slave_ >= 0) ::close(slave_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  int master() const { return master_; }
  int slave() const { return slave_; }
  const std::string& slavePath() const { return slavePath_; }

  // Closing the master is what pulling the adapter's plug looks like.
  void unplug() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  void write(const Bytes& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t put = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (put <= 0) return;
      done += static_cast<std::size_t>(put);
    }
  }

  // Reads until count bytes arrived or timeoutMs passed.
  Bytes read(std::size_t count, int timeoutMs = 2000) const {
    Bytes got;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    unsigned char chunk[65536];
    while (got.size() < count) {
      const long left = -msSince(deadline);
      if (left <= 0) break;
      pollfd entry{master_, POLLIN, 0};
      if (poll(&entry, 1, static_cast<int>(left)) <= 0) break;
      const std::size_t want = std::min(sizeof chunk, count - got.size());
      const ssize_t n = ::read(master_, chunk, want);
      if (n <= 0) break;
      got.insert(got.end(), chunk, chunk + n);
    }
    return got;
  }

  // Everything that arrives until the line has been quiet for quietMs.
  Bytes drain(int quietMs = 100) const {
    Bytes got;
    for (;;) {
      Bytes more = read(65536, quietMs);
      if (more.empty()) return got;
      got.insert(got.end(), more.begin(), more.end());
    }
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

// Runs the generator's side of an exchange on its own thread; joined on
// destruction so that no test leaves a thread behind.
class Peer {
 public:
  explicit Peer(std::function<void()> script) : thread_(std::move(script)) {}
  ~Peer() { join(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  void join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

}  // namespace testpty

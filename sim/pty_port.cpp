// Opening, linking and closing the pseudo-terminal pair.
#include "sim/pty_port.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vornsim {

bool PtyPort::open(const std::string& linkPath) {
  close();
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master < 0) {
    error_ = std::string("posix_openpt: ") + std::strerror(errno);
    return false;
  }
  char name[128] = {};
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
      ::ptsname_r(master, name, sizeof name) != 0) {
    error_ = std::string("pty set-up: ") + std::strerror(errno);
    ::close(master);
    return false;
  }
  int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave < 0) {
    error_ = std::string("open ") + name + ": " + std::strerror(errno);
    ::close(master);
    return false;
  }
  // Raw before anything is written: a cooked slave would echo and translate.
  termios tio{};
  if (::tcgetattr(slave, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B230400);
    ::cfsetospeed(&tio, B230400);
    ::tcsetattr(slave, TCSANOW, &tio);
  }
  // A leftover link of an earlier run is replaced; anything else is not ours.
  struct stat st {};
  if (::lstat(linkPath.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      error_ = linkPath + " exists and is not a link";
      ::close(slave);
      ::close(master);
      return false;
    }
    ::unlink(linkPath.c_str());
  }
  if (::symlink(name, linkPath.c_str()) != 0) {
    error_ = "symlink " + linkPath + ": " + std::strerror(errno);
    ::close(slave);
    ::close(master);
    return false;
  }
  master_ = master;
  slave_ = slave;
  link_ = linkPath;
  error_.clear();
  return true;
}

int PtyPort::unreadByPeer() const {
  int count = 0;
  if (slave_ < 0 || ::ioctl(slave_, FIONREAD, &count) != 0) return 0;
  return count;
}

void PtyPort::holdPeerWrites(bool hold) {
  // The slave's output is what the other side writes into the line.
  if (slave_ >= 0) ::tcflow(slave_, hold ? TCOOFF : TCOON);
}

void PtyPort::close() {
  if (!link_.empty()) {
    ::unlink(link_.c_str());
    link_.clear();
  }
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  master_ = -1;
  slave_ = -1;
}

}  // namespace vornsim

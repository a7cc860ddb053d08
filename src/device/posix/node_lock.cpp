// The generator's lock on its device node, and the program that holds it.
//
// The holder is read from the kernel's own table of locks rather than from a
// lock file beside the node: the table cannot go stale (a dead program's
// lock is gone from it), needs no folder that every program may write to,
// and names the process that took the lock. That process is checked to have
// the node still open before it is named, so that a lock passed on to
// another process never names a program that has let go.
#include "device/node_lock.h"

#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#if __has_include(<sys/sysmacros.h>)
#include <sys/sysmacros.h>  // major, minor (elsewhere in sys/types.h)
#endif

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace nodelock {

namespace {

bool sameFile(const struct stat& first, const struct stat& second) {
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Whether process pid has the node open; true when that cannot be looked at
// (another user's process), since the kernel's table named it.
bool hasOpen(long pid, const struct stat& node) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return errno == EACCES || errno == EPERM;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat open {};
    if (entry->d_name[0] != '.' && ::stat((folder + "/" + entry->d_name).c_str(), &open) == 0 &&
        sameFile(open, node)) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// The program name of process pid, with anything but printable ASCII
// replaced: a program chooses its own name, and it is shown to the user.
std::string programName(long pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(file, name);
  for (char& c : name) {
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return name;
}

}  // namespace

bool lock(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  return errno != EWOULDBLOCK;
}

bool sameNode(int first, int second) {
  struct stat a {};
  struct stat b {};
  return ::fstat(first, &a) == 0 && ::fstat(second, &b) == 0 && sameFile(a, b);
}

std::string holder(int fd) {
  struct stat node {};
  if (::fstat(fd, &node) != 0) return "";
  // Lines such as "1: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF", the
  // device of the file system in hexadecimal; "1: -> FLOCK ..." is a
  // program waiting for that lock, not holding it.
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string id, type, mode, access, where;
    long pid = 0;
    if (!(fields >> id >> type >> mode >> access >> pid >> where) || type != "FLOCK") continue;
    unsigned int deviceMajor = 0, deviceMinor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &deviceMajor, &deviceMinor, &inode) != 3) continue;
    if (deviceMajor != major(node.st_dev) || deviceMinor != minor(node.st_dev) ||
        inode != static_cast<unsigned long long>(node.st_ino) || pid <= 0 || !hasOpen(pid, node))
      continue;
    const std::string name = programName(pid);
    return (name.empty() ? "" : name + ", ") + "process " + std::to_string(pid);
  }
  return "";
}

}  // namespace nodelock

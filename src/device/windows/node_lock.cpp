// The generator's lock on Windows: a serial port opened without sharing
// opens only once, so the open handle IS the lock against other programs,
// and the system lets it go when the program ends. Within this program the
// descriptors of one open (duplicate) share a lock, and a second open of
// the same port (which shares the handle, see openNode) takes its own, as
// a second open's flock would elsewhere.
#include "device/node_lock.h"

#include <mutex>

#include "device/windows/native_line.h"

namespace nodelock {

namespace {

// Two records that take the lock of one port at once: one of them gets it.
std::mutex lockMutex;

}  // namespace

bool lock(int fd) {
  const std::shared_ptr<winline::Entry> entry = winline::entryOf(fd);
  if (!entry || !entry->open) return true;  // nothing to share: nobody else can hold it
  if (entry->kind == winline::Entry::Kind::Busy) return false;  // another program has it open
  std::lock_guard<std::mutex> taking(lockMutex);
  for (const std::shared_ptr<winline::Entry>& other : winline::entriesOnPort(entry->open->port)) {
    if (other->open != entry->open && other->open->locked) return false;
  }
  entry->open->locked = true;
  return true;
}

bool sameNode(int first, int second) {
  const std::shared_ptr<winline::Entry> a = winline::entryOf(first);
  const std::shared_ptr<winline::Entry> b = winline::entryOf(second);
  return a && b && a->open && b->open && a->open->port == b->open->port;
}

// Windows cannot name cheaply the program that has a port open: the text
// then says only that another program holds it.
std::string holder(int fd) {
  (void)fd;
  return "";
}

}  // namespace nodelock

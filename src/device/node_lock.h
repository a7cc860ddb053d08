// The lock that keeps a generator to one program at a time: an exclusive
// flock on its device node, as serial programs on Linux take it. The kernel
// lets it go when the last descriptor that holds it is closed, also when its
// program dies, so a lock is never left behind. No toolkit code here.
#pragma once

#include <string>

namespace nodelock {

// Takes the lock on the node open at fd without waiting. false when another
// open of the node (another program, or another record) holds it. A node
// that cannot be locked at all counts as taken: nobody else can hold it.
bool lock(int fd);

// Whether two descriptors are open on the same node.
bool sameNode(int first, int second);

// Who holds the lock on the node open at fd, as "vornctl, process 1234",
// from the kernel's table of locks (/proc/locks) and the holder's process
// entry; "" when that cannot be known (a holder in another PID namespace,
// a process that has gone, or one that no longer has the node open).
std::string holder(int fd);

}  // namespace nodelock

// The stateless wrapper of the system calls on the generator's device node:
// open, set-up, close, the bounded read loop and the write, and the listing
// of the device folder. It keeps no data; every call reports what happened,
// including whether the adapter is gone. What the calls are is the
// platform's back end.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "device/line_cancel.h"
#include "device/transfer_loop.h"

namespace nodecalls {

// Opens the node read/write and non-blocking, never as the controlling
// terminal and closed on exec. Only a character device that is a terminal is
// opened: a link is followed, and what it leads to is judged. Anything else
// (a regular file, a named pipe, a folder, a device that is no terminal)
// gives -1, and no byte is ever written to it. Returns the descriptor or -1,
// with errno telling why: that of the failed call, EISDIR for a folder,
// ENODEV for anything else that is no character device, ENOTTY for a device
// that is no terminal.
int openNode(const char* path);

// Why openNode failed with this errno, for the user: "not a serial device
// (a folder)" and the like for what openNode refused, else the system's text.
std::string openNodeFailureText(int error);

// Why the node at path does not open now, as openNodeFailureText says it;
// empty when it opens (it is closed again at once, nothing written to it).
std::string openProblem(const char* path);

// Whether an openNode failure with this errno is the user's lack of
// permission (EACCES, EPERM): the node is there, but not for this user.
bool deniedByPermission(int error);

void closeNode(int fd);

// Whether the system makes a call-out twin ("cu." in place of "tty.") of
// each serial node, the one to open: it waits for no carrier. Not Linux.
bool hasCallOutNodes();

// Whether anything is there under path (a link is followed).
bool exists(const char* path);

// Makes reads and writes on the open node block, and sets the line to
// 230400 bit/s, 8 data bits, no parity, 1 stop bit, no flow control, raw.
void setUpLine(int fd);

// A second descriptor of the open node, closed on exec; -1 when none could
// be made. It shares the node's lock and keeps it when fd is closed.
int duplicate(int fd);

// The entry names of a folder in the order the system lists them; opened
// tells whether the folder could be read at all.
std::vector<std::string> folderEntries(const std::string& folder, bool& opened);

using Transfer = transferloop::Transfer;

// Reads up to count bytes into buffer. Stops when all arrived, after
// maxCalls read calls, after silenceMs without a new byte (monotonic clock),
// when a read fails, or when the line hangs up. Waiting costs no CPU: it
// sleeps in poll(). A cancel (when given) ends the wait as soon as it is
// requested (the application is closing).
Transfer readNode(int fd, void* buffer, std::size_t count, int silenceMs, long maxCalls,
                  const LineCancel* cancel = nullptr);

// Writes all count bytes. Stops on a failure, a hang-up, when the line has
// taken no byte for silenceMs, or when cancel is requested.
Transfer writeNode(int fd, const void* bytes, std::size_t count, int silenceMs,
                   const LineCancel* cancel = nullptr);

// Throws away whatever the line has received and not yet been read.
void discardInput(int fd);

// What waitFor returns when the cancel was requested.
constexpr int WAIT_CANCELLED = -2;

// poll() on fd for events, and on cancel (when given) for its request.
// Returns fd's revents (0 on time-out), -1 on a failed poll (errno set),
// or WAIT_CANCELLED.
int waitFor(int fd, short events, int timeoutMs, const LineCancel* cancel);

// Milliseconds from now to deadline on the monotonic clock, rounded up so
// that a wait never wakes a millisecond early; 0 once it has passed.
int millisecondsLeft(std::chrono::steady_clock::time_point deadline);

}  // namespace nodecalls

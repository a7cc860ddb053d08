// What the Windows back end keeps behind the descriptors of the shared
// headers. The headers speak of an int per open line or connection; here
// that int is the key of a table that holds the system's handle (a serial
// port) or socket. Only the back end's own files include this.
#pragma once

// winsock2.h comes before windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <memory>
#include <string>
#include <vector>

#include "device/line_cancel.h"

namespace winline {

// The event that is set while cancel is requested; null for none (no
// cancel, or one that could not be made).
HANDLE cancelEvent(const LineCancel* cancel);

// One open of a serial port, shared by the descriptors that duplicate it:
// the lock that keeps the generator to one record belongs to it.
struct PortOpen {
  std::wstring port;  // "COM5", upper case
  bool locked = false;
};

struct Entry {
  enum class Kind {
    Line,    // an open serial port
    Socket,  // a network connection
    Busy,    // a port another program has open (see openNode)
  };
  Kind kind = Kind::Line;
  HANDLE handle = INVALID_HANDLE_VALUE;  // Line
  SOCKET socket = INVALID_SOCKET;        // Socket
  WSAEVENT socketEvent = WSA_INVALID_EVENT;
  std::shared_ptr<PortOpen> open;  // Line and Busy
  COMMTIMEOUTS timeouts{};
  bool timeoutsSet = false;
};

// Puts entry into the table; its descriptor. It owns what it holds from now on.
int addEntry(const Entry& entry);
// The entry of fd, or null; shared, so that it stays valid while in use.
std::shared_ptr<Entry> entryOf(int fd);
// Takes fd out of the table; its entry, or null. The caller closes what it holds.
std::shared_ptr<Entry> removeEntry(int fd);
// An open serial port of this program on port ("COM5"), or null.
std::shared_ptr<Entry> lineOnPort(const std::wstring& port);
// Every descriptor's entry on port, open or busy.
std::vector<std::shared_ptr<Entry>> entriesOnPort(const std::wstring& port);
// A new connection's descriptor, with the event its waits watch; -1 (and
// the socket closed) when there is no event to be had.
int addSocket(SOCKET socket);

}  // namespace winline

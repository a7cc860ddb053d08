// A generator reached through a serial port server on the network: name
// resolution and connection within a bound, the Telnet COM port negotiation
// that sets the line, and the reads and writes of the exchange on the
// connection. Every wait is in poll() against a deadline on the monotonic
// clock and ends at once when the line's cancel is requested, as the device
// node's do. No toolkit code here.
#pragma once

#include <netdb.h>

#include <cstddef>
#include <string>

#include "device/link_address.h"
#include "device/node_calls.h"
#include "device/telnet_client.h"

namespace netlink {

// How an opening failed.
enum class OpenFailure {
  None,
  NoConnection,  // the name did not resolve, or no connection was made in time
  InUse,         // the server serves another client already
  LineNotSet,    // connected, but the server did not set the line as asked
};

struct Opened {
  int fd = -1;
  OpenFailure failure = OpenFailure::None;
  std::string reason;  // why, in a few words, when it failed
};

// Resolves address.host (a resolver thread that is left behind when the
// deadline passes, so a hanging lookup never holds the caller), connects
// (every address found, in order) and, for rfc2217, negotiates the line with
// telnet; all within boundMs, whatever the server sends (a server that
// sends more than 64 KB, or a subnegotiation without end, while the line is
// set fails at once). The descriptor is non-blocking.
Opened open(const LinkAddress& address, telnet::Client& telnet, int boundMs,
            const LineCancel* cancel);

// Whether a kept connection is still up: no end or error has been seen on it.
bool isUp(int fd);

// Reads up to count data bytes, as nodecalls::readNode does (the same
// bounds); telnet is null for a raw connection. Only data bytes renew the
// silence bound (telnet commands do not), and the read ends after twice
// silenceMs and a millisecond for each byte asked for, however the bytes
// trickle in. The end of the connection or its reset counts as a line that
// is gone; so does a telnet subnegotiation without end.
nodecalls::Transfer read(int fd, telnet::Client* telnet, void* buffer, std::size_t count,
                         int silenceMs, long maxCalls, const LineCancel* cancel);

// Writes all count data bytes (0xFF doubled on a telnet connection), as
// nodecalls::writeNode does.
nodecalls::Transfer write(int fd, bool telnet, const void* bytes, std::size_t count, int silenceMs,
                          const LineCancel* cancel);

// Ends a connection so that the server takes every byte sent on it first:
// this side stops sending, what still comes is read and dropped until the
// server closes too (at most boundMs, or until cancel is requested),
// then the descriptor is closed. (Closed with unread data waiting, a
// connection is reset, and a server may drop what it had not read yet.)
void closeConnection(int fd, int boundMs, const LineCancel* cancel);

// Throws away the data that has arrived and not been read, still taking
// the server's negotiation (for 100 ms at most). True when the connection
// has ended meanwhile, or its telnet makes no sense any more.
bool discardInput(int fd, telnet::Client* telnet);

// Whether text is an IPv6 address in figures (without brackets).
bool isIpv6Address(const std::string& text);

// The name lookup that open() uses, for tests that need a slow one; null
// restores getaddrinfo.
using Resolver = int (*)(const char* host, const char* service, const addrinfo* hints,
                         addrinfo** result);
void useResolver(Resolver resolver);

}  // namespace netlink

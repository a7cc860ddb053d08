// The network link: bounded name lookup, connection and line negotiation,
// and the exchange's reads and writes on a socket.
//
// getaddrinfo() has no time-out of its own and cannot be interrupted, so a
// name goes to a thread of its own that reports through a LineCancel's
// event; the caller waits for that event, its deadline and the cancel's in
// one WaitForMultipleObjects, and leaves the thread behind when it must stop
// waiting. Numeric addresses need no thread. Winsock is started once, on the
// first connection, and kept until the program ends.
//
// Every loop looks at its deadline on each round, not only when poll()
// finds nothing: a server that sends without a pause (telnet commands, an
// endless subnegotiation, bytes that make no sense) would otherwise keep a
// wait alive for ever. Only data bytes count as the server's answer; what
// the telnet layer takes is bounded in time, and in bytes where it can be.
#include "device/net_link.h"

// winsock2.h comes before windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <ws2tcpip.h>
#include <mstcpip.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "device/transfer_loop.h"
#include "device/windows/native_line.h"

namespace netlink {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<Resolver> resolverInUse{nullptr};

// A connection that stays silent for this long is probed, and given up
// after the system's probes (ten, a second apart) go unanswered: a network
// that went away ends the exchange as an unplugged adapter does instead of
// after the system's retransmissions (many minutes).
constexpr ULONG KEEPALIVE_IDLE_MS = 5000;
constexpr ULONG KEEPALIVE_PROBE_MS = 1000;
// The longest a sent segment is retransmitted, in seconds, where the system
// takes a bound.
constexpr DWORD RETRANSMISSION_LIMIT_S = 10;
// How long a closing connection waits, its bytes delivered, before it ends.
constexpr int CLOSE_GRACE_MS = 100;
// The most a server may send while the line is being set (its offers and
// answers take a hundred bytes or so); more is a server that floods.
constexpr std::size_t MAX_NEGOTIATION_BYTES = 64 * 1024;
// How long throwing away what has arrived may take.
constexpr int DISCARD_BOUND_MS = 100;

// Milliseconds left before deadline, at least 1: the bound of one more
// step of a wait that has not yet seen its deadline pass.
int stepBound(Clock::time_point deadline) {
  return std::max(1, nodecalls::millisecondsLeft(deadline));
}

// Whether cancel (when given) is requested within ms.
bool cancelledWithin(const LineCancel* cancel, int ms) {
  const HANDLE event = winline::cancelEvent(cancel);
  if (!event) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return false;
  }
  return ::WaitForSingleObject(event, static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
}

// Winsock for the whole program, started once; false when it cannot be.
bool socketsStarted() {
  static const bool started = [] {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

// The system's text of a Winsock error number.
std::string systemText(int error) {
  char text[256] = {};
  const DWORD size =
      ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
  std::string message(text, size);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == '.' || message.back() == ' '))
    message.pop_back();
  return message.empty() ? "error " + std::to_string(error) : message;
}

SOCKET socketOf(int fd) {
  const std::shared_ptr<winline::Entry> entry = winline::entryOf(fd);
  return entry && entry->kind == winline::Entry::Kind::Socket ? entry->socket : INVALID_SOCKET;
}

// Whether the last call on a socket found it merely not ready.
bool wouldBlock() {
  const int error = ::WSAGetLastError();
  return error == WSAEWOULDBLOCK || error == WSAEINTR;
}

int receive(int fd, unsigned char* into, std::size_t count) {
  return ::recv(socketOf(fd), reinterpret_cast<char*>(into),
                static_cast<int>(std::min<std::size_t>(count, 1u << 20)), 0);
}

// The system's getaddrinfo as a Resolver.
int systemResolver(const char* host, const char* service, const addrinfo* hints,
                   addrinfo** result) {
  return ::getaddrinfo(host, service, hints, result);
}

// ser2net's words to a client that comes while another one is served.
constexpr char IN_USE_NOTICE[] = "Port already in use";

struct Endpoint {
  sockaddr_storage address{};
  int length = 0;
};

// What the lookup thread and the waiting caller share.
struct Lookup {
  Lookup() = default;
  Lookup(const Lookup&) = delete;
  Lookup& operator=(const Lookup&) = delete;

  LineCancel wake;  // requested once the lookup is done
  std::mutex mutex;
  bool done = false;
  int error = 0;
  std::vector<Endpoint> found;
};

addrinfo streamHints(int flags) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = flags;
  return hints;
}

std::vector<Endpoint> endpointsOf(const addrinfo* list) {
  std::vector<Endpoint> endpoints;
  for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    Endpoint endpoint;
    std::memcpy(&endpoint.address, entry->ai_addr, entry->ai_addrlen);
    endpoint.length = static_cast<int>(entry->ai_addrlen);
    endpoints.push_back(endpoint);
  }
  return endpoints;
}

void lookUp(const std::shared_ptr<Lookup>& lookup, const std::string& host,
            const std::string& service, Resolver resolver) {
  const addrinfo hints = streamHints(AI_NUMERICSERV);
  addrinfo* list = nullptr;
  const int error = resolver(host.c_str(), service.c_str(), &hints, &list);
  {
    std::lock_guard<std::mutex> lock(lookup->mutex);
    lookup->error = error;
    if (error == 0) lookup->found = endpointsOf(list);
    lookup->done = true;
  }
  if (list) ::freeaddrinfo(list);
  lookup->wake.request();
}

// The endpoints of host and port, found before deadline; empty with the
// reason when there are none.
std::vector<Endpoint> resolve(const LinkAddress& address, Clock::time_point deadline, int boundMs,
                              const LineCancel* cancel, std::string& reason) {
  const std::string service = std::to_string(address.port);
  // An address in figures is taken as it is, on this thread.
  const addrinfo numeric = streamHints(AI_NUMERICHOST | AI_NUMERICSERV);
  addrinfo* list = nullptr;
  if (::getaddrinfo(address.host.c_str(), service.c_str(), &numeric, &list) == 0) {
    std::vector<Endpoint> endpoints = endpointsOf(list);
    ::freeaddrinfo(list);
    return endpoints;
  }
  Resolver resolver = resolverInUse.load();
  if (!resolver) resolver = systemResolver;
  auto lookup = std::make_shared<Lookup>();
  if (!lookup->wake.usable()) {
    reason = "the name " + address.host + " cannot be looked up: " + systemText(::GetLastError());
    return {};
  }
  try {
    std::thread(lookUp, lookup, address.host, service, resolver).detach();
  } catch (const std::system_error& error) {
    reason = "the name " + address.host + " cannot be looked up: " + error.what();
    return {};
  }
  const HANDLE cancelled = winline::cancelEvent(cancel);
  const HANDLE events[2] = {winline::cancelEvent(&lookup->wake), cancelled};
  const DWORD woken = ::WaitForMultipleObjects(
      cancelled ? 2 : 1, events, FALSE, static_cast<DWORD>(nodecalls::millisecondsLeft(deadline)));
  if (woken == WAIT_OBJECT_0 + 1) {
    reason = "cancelled";
    return {};
  }
  std::lock_guard<std::mutex> lock(lookup->mutex);
  if (!lookup->done) {
    reason = "the name " + address.host + " did not resolve within " +
             std::to_string((boundMs + 999) / 1000) + " s";
    return {};
  }
  if (lookup->error == EAI_NONAME || lookup->error == EAI_NODATA || lookup->error == EAI_FAIL ||
      lookup->error == EAI_AGAIN) {
    reason = "the name " + address.host + " does not resolve";
    return {};
  }
  if (lookup->error != 0) {
    reason =
        "the name " + address.host + " does not resolve (" + ::gai_strerror(lookup->error) + ")";
    return {};
  }
  if (lookup->found.empty()) reason = "the name " + address.host + " has no address";
  return lookup->found;
}

std::string connectFailureText(int error) {
  switch (error) {
    case WSAECONNREFUSED:
      return "the connection was refused (nothing listens at that port)";
    case WSAETIMEDOUT:
      return "no answer";
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
      return "the host cannot be reached";
    default:
      return systemText(error);
  }
}

void tune(SOCKET socket) {
  const BOOL on = TRUE;
  // Each command goes out at once, not held back to fill a segment.
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  tcp_keepalive keepalive{1, KEEPALIVE_IDLE_MS, KEEPALIVE_PROBE_MS};
  DWORD returned = 0;
  ::WSAIoctl(socket, SIO_KEEPALIVE_VALS, &keepalive, sizeof keepalive, nullptr, 0, &returned,
             nullptr, nullptr);
#ifdef TCP_MAXRT
  const DWORD limit = RETRANSMISSION_LIMIT_S;
  ::setsockopt(socket, IPPROTO_TCP, TCP_MAXRT, reinterpret_cast<const char*>(&limit), sizeof limit);
#else
  (void)RETRANSMISSION_LIMIT_S;
#endif
}

// A stream socket that does not block and is not inherited, in the table of
// descriptors; -1 with the reason in lastError.
int streamSocket(int family, int& lastError) {
  const SOCKET socket =
      ::WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) {
    lastError = ::WSAGetLastError();
    return -1;
  }
  u_long nonBlocking = 1;
  if (::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) {
    lastError = ::WSAGetLastError();
    ::closesocket(socket);
    return -1;
  }
  return winline::addSocket(socket);
}

// How many bytes sent are not yet acknowledged is not asked of Windows (its
// call for it is new and optional): the close drains without that wait.
bool unacknowledgedBytes(int fd, int& count) {
  (void)fd;
  (void)count;
  return false;
}

// Connects to the first endpoint that takes the connection before deadline.
int connectTo(const std::vector<Endpoint>& endpoints, Clock::time_point deadline, int boundMs,
              const LineCancel* cancel, std::string& reason) {
  int lastError = 0;
  for (const Endpoint& endpoint : endpoints) {
    const int fd = streamSocket(endpoint.address.ss_family, lastError);
    if (fd < 0) continue;
    const SOCKET socket = socketOf(fd);
    int error = 0;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&endpoint.address), endpoint.length) !=
        0) {
      error = ::WSAGetLastError();
      if (error == WSAEWOULDBLOCK || error == WSAEINPROGRESS) {
        int ready = 0;
        do {
          ready = nodecalls::waitFor(fd, POLLOUT, nodecalls::millisecondsLeft(deadline), cancel);
        } while (ready == -1 && errno == EINTR && Clock::now() < deadline);
        if (ready < 0 && ready != nodecalls::WAIT_CANCELLED) ready = 0;  // the deadline passed
        if (ready == nodecalls::WAIT_CANCELLED) {
          nodecalls::closeNode(fd);
          reason = "cancelled";
          return -1;
        }
        if (ready == 0) {
          nodecalls::closeNode(fd);
          reason = "no answer within " + std::to_string((boundMs + 999) / 1000) + " s";
          return -1;
        }
        int length = sizeof error;
        if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) !=
            0)
          error = ::WSAGetLastError();
      }
    }
    if (error == 0) {
      tune(socket);
      return fd;
    }
    nodecalls::closeNode(fd);
    lastError = error;
  }
  reason = connectFailureText(lastError);
  return -1;
}

bool sendAll(int fd, const std::vector<unsigned char>& bytes, int silenceMs,
             const LineCancel* cancel) {
  return !write(fd, false, bytes.data(), bytes.size(), silenceMs, cancel).failed;
}

// The telnet opening and the line settings, until the server has answered
// every setting. Data that comes meanwhile is not the generator's answer to
// anything this program sent on this connection: it is dropped. The
// deadline holds whatever comes, and so does a bound on the bytes taken.
Opened negotiate(int fd, telnet::Client& telnet, Clock::time_point deadline, int boundMs,
                 const LineCancel* cancel) {
  Opened opened;
  const auto timeUp = [&opened, boundMs] {
    opened.failure = OpenFailure::LineNotSet;
    opened.reason =
        "the server did not set the line within " + std::to_string((boundMs + 999) / 1000) + " s";
    return opened;
  };
  // A failure shows in what is read.
  sendAll(fd, telnet.opening(), stepBound(deadline), cancel);
  bool settingsSent = false;
  std::size_t taken = 0;
  std::string notice;  // the first data bytes: a server's refusal is text
  std::vector<unsigned char> replies;
  unsigned char raw[512];
  unsigned char data[sizeof raw];
  for (;;) {
    if (telnet.comPortRefused()) {
      opened.failure = OpenFailure::LineNotSet;
      opened.reason =
          "the server does not set the line (no COM port option); for a port it sets up itself "
          "use tcp://";
      return opened;
    }
    if (telnet.subnegotiationOverrun()) {
      opened.failure = OpenFailure::LineNotSet;
      opened.reason = "the server sent a telnet subnegotiation without end";
      return opened;
    }
    if (taken > MAX_NEGOTIATION_BYTES) {
      opened.failure = OpenFailure::LineNotSet;
      opened.reason = "the server sent more than " + std::to_string(MAX_NEGOTIATION_BYTES / 1024) +
                      " KB without setting the line";
      return opened;
    }
    if (telnet.comPortAgreed() && !settingsSent) {
      sendAll(fd, telnet::Client::lineSettings(), stepBound(deadline), cancel);
      settingsSent = true;
    }
    if (settingsSent && telnet.lineAnswered()) break;
    if (Clock::now() >= deadline) return timeUp();
    const int ready = nodecalls::waitFor(fd, POLLIN, nodecalls::millisecondsLeft(deadline), cancel);
    if (ready == nodecalls::WAIT_CANCELLED) {
      opened.failure = OpenFailure::NoConnection;
      opened.reason = "cancelled";
      return opened;
    }
    if (ready == 0) return timeUp();
    const int got = receive(fd, raw, sizeof raw);
    if (got < 0 && wouldBlock()) continue;
    if (got <= 0) {
      if (notice.rfind(IN_USE_NOTICE, 0) == 0) {
        opened.failure = OpenFailure::InUse;
        opened.reason = "the server serves another client";
      } else {
        opened.failure = OpenFailure::NoConnection;
        opened.reason = "the server closed the connection";
      }
      return opened;
    }
    taken += static_cast<std::size_t>(got);
    replies.clear();
    const std::size_t count = telnet.receive(raw, static_cast<std::size_t>(got), data, replies);
    if (notice.size() < 64) notice.append(reinterpret_cast<const char*>(data), count);
    // A refusal that fails to go out is no reason to stop reading: the
    // server's notice of why it closes may still be on its way.
    if (!replies.empty()) sendAll(fd, replies, stepBound(deadline), cancel);
  }
  if (!telnet.lineAnswered()) {
    opened.failure = OpenFailure::NoConnection;
    opened.reason = "the server closed the connection";
    return opened;
  }
  if (!telnet.lineAsAsked()) {
    opened.failure = OpenFailure::LineNotSet;
    opened.reason = "the server set the line to " + std::to_string(telnet.answeredBaudrate()) +
                    " bit/s, " + std::to_string(telnet.answeredDatasize()) + " data bits, parity " +
                    std::to_string(telnet.answeredParity()) + ", stop bits " +
                    std::to_string(telnet.answeredStopsize()) + ", flow control " +
                    std::to_string(telnet.answeredControl()) +
                    " (asked: 230400 bit/s, 8 data bits, no parity, 1 stop bit, no flow control)";
    return opened;
  }
  return opened;
}

}  // namespace

bool isIpv6Address(const std::string& text) {
  socketsStarted();
  IN6_ADDR parsed{};
  return ::inet_pton(AF_INET6, text.c_str(), &parsed) == 1;
}

void useResolver(Resolver resolver) {
  resolverInUse = resolver;
}

Opened open(const LinkAddress& address, telnet::Client& telnet, int boundMs,
            const LineCancel* cancel) {
  Opened opened;
  const auto deadline = Clock::now() + std::chrono::milliseconds(boundMs);
  if (!socketsStarted()) {
    opened.failure = OpenFailure::NoConnection;
    opened.reason = "the network cannot be used (Winsock did not start)";
    return opened;
  }
  const std::vector<Endpoint> endpoints =
      resolve(address, deadline, boundMs, cancel, opened.reason);
  if (endpoints.empty()) {
    opened.failure = OpenFailure::NoConnection;
    return opened;
  }
  const int fd = connectTo(endpoints, deadline, boundMs, cancel, opened.reason);
  if (fd < 0) {
    opened.failure = OpenFailure::NoConnection;
    return opened;
  }
  telnet = telnet::Client{};
  if (address.kind == LinkKind::Rfc2217) {
    Opened negotiated = negotiate(fd, telnet, deadline, boundMs, cancel);
    if (negotiated.failure != OpenFailure::None) {
      nodecalls::closeNode(fd);
      return negotiated;
    }
  }
  opened.fd = fd;
  return opened;
}

bool isUp(int fd) {
  const SOCKET socket = socketOf(fd);
  if (socket == INVALID_SOCKET) return false;
  WSAPOLLFD entry{socket, POLLIN, 0};
  if (::WSAPoll(&entry, 1, 0) < 0) return false;
  if ((entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return false;
  if ((entry.revents & POLLIN) == 0) return true;
  // Readable: data, or the end of the connection, which a peek tells apart.
  char next = 0;
  return ::recv(socket, &next, 1, MSG_PEEK) > 0;
}

nodecalls::Transfer read(int fd, telnet::Client* telnet, void* buffer, std::size_t count,
                         int silenceMs, long maxCalls, const LineCancel* cancel) {
  auto* out = static_cast<unsigned char*>(buffer);
  transferloop::Bounds bounds;
  bounds.silenceMs = silenceMs;
  bounds.maxCalls = maxCalls;
  // However the data trickles in, a byte at a time just within the silence:
  // twice the silence and a millisecond a byte (a reply at the line's speed
  // takes a few).
  bounds.overall =
      Clock::now() + std::chrono::milliseconds(2L * std::max(silenceMs, 0)) +
      std::chrono::milliseconds(static_cast<long>(std::min<std::size_t>(count, 1u << 20)));
  std::vector<unsigned char> replies;
  unsigned char raw[4096];
  return transferloop::read(
      fd, count, bounds, cancel, [&](std::size_t done, Clock::time_point limit) {
        using transferloop::Step;
        // Never more than is missing: on a telnet connection fewer data bytes
        // come out than went in, so nothing read is left over for later.
        const std::size_t wanted = std::min(count - done, sizeof raw);
        const int got = receive(fd, raw, wanted);
        if (got == 0) return Step::gone();  // the server closed the connection
        if (got < 0) {
          if (wouldBlock()) return Step::again();
          return Step::gone();  // reset, or given up after the unacknowledged limit
        }
        std::size_t data = static_cast<std::size_t>(got);
        if (telnet) {
          replies.clear();
          data = telnet->receive(raw, data, out + done, replies);
          if (!replies.empty()) sendAll(fd, replies, stepBound(limit), cancel);
          // Nothing more on this connection can be read.
          if (telnet->subnegotiationOverrun()) return Step{Step::Kind::Gone, data};
        } else {
          std::memcpy(out + done, raw, data);
        }
        // Only data is an answer: telnet commands keep no read alive.
        return Step::moved(data);
      });
}

nodecalls::Transfer write(int fd, bool telnet, const void* bytes, std::size_t count, int silenceMs,
                          const LineCancel* cancel) {
  const auto* in = static_cast<const unsigned char*>(bytes);
  std::vector<unsigned char> escaped;
  if (telnet && std::memchr(in, telnet::IAC, count) != nullptr) {
    escaped.reserve(count + count / 8);
    telnet::escape(in, count, escaped);
    in = escaped.data();
  }
  const std::size_t total = escaped.empty() ? count : escaped.size();
  transferloop::Bounds bounds;
  bounds.silenceMs = silenceMs;
  nodecalls::Transfer result =
      transferloop::write(fd, total, bounds, cancel, [&](std::size_t done, Clock::time_point) {
        using transferloop::Step;
        const int put = ::send(socketOf(fd), reinterpret_cast<const char*>(in + done),
                               static_cast<int>(std::min<std::size_t>(total - done, 1u << 20)), 0);
        if (put >= 0) return Step::moved(static_cast<std::size_t>(put));
        if (::WSAGetLastError() == WSAEINTR) return Step::again();
        if (::WSAGetLastError() == WSAEWOULDBLOCK) return Step::blocked();
        return Step::gone();  // the connection is closed or reset
      });
  // Counted in the caller's bytes, not in the escaped ones.
  result.count = result.count == total ? count : 0;
  return result;
}

void closeConnection(int fd, int boundMs, const LineCancel* cancel) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(boundMs);
  unsigned char drained[4096];
  // The end of the connection is not the end of the bytes: a server that
  // reads the last bytes and the end together may close the line before it
  // has written them (ser2net does, now and then, when it has just opened
  // the line). So the end is sent only once the server has had every byte
  // (nothing left unacknowledged) and a moment to pass them on.
  const auto grace = std::min(deadline, Clock::now() + std::chrono::milliseconds(CLOSE_GRACE_MS));
  bool cancelled = false;
  for (;;) {
    int unsent = 0;
    if (!unacknowledgedBytes(fd, unsent) || unsent == 0) break;
    if (Clock::now() >= deadline) break;
    if (cancelledWithin(cancel, 2)) {
      cancelled = true;
      break;
    }
  }
  // Reads and drops until the server is quiet, closes, or the time is up,
  // whatever it keeps sending. False when the wait is to end at once.
  const auto drain = [fd, cancel, &drained](Clock::time_point until) {
    for (;;) {
      if (Clock::now() >= until) return true;
      const int ready = nodecalls::waitFor(fd, POLLIN, nodecalls::millisecondsLeft(until), cancel);
      if (ready == nodecalls::WAIT_CANCELLED) return false;
      if (ready <= 0) return true;  // quiet, or the poll failed
      const int got = receive(fd, drained, sizeof drained);
      if (got < 0 && wouldBlock()) continue;
      if (got <= 0) return true;  // the server has closed its side
    }
  };
  if (!cancelled && drain(grace) && ::shutdown(socketOf(fd), SD_SEND) == 0) drain(deadline);
  nodecalls::closeNode(fd);
}

bool discardInput(int fd, telnet::Client* telnet) {
  unsigned char raw[4096];
  unsigned char data[sizeof raw];
  std::vector<unsigned char> replies;
  // Bounded in rounds and time: a server that sends without end must not
  // hold the exchange.
  const auto deadline = Clock::now() + std::chrono::milliseconds(DISCARD_BOUND_MS);
  for (int round = 0; round < 64 && Clock::now() < deadline; ++round) {
    const int got = receive(fd, raw, sizeof raw);
    if (got == 0) return true;
    if (got < 0) return !wouldBlock();
    if (telnet) {
      replies.clear();
      telnet->receive(raw, static_cast<std::size_t>(got), data, replies);
      // A connection whose telnet makes no sense any more is as good as ended.
      if (telnet->subnegotiationOverrun()) return true;
      if (!replies.empty()) sendAll(fd, replies, stepBound(deadline), nullptr);
    }
  }
  return false;
}

}  // namespace netlink

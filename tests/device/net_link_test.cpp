// The device record on a network address: through a real ser2net in front
// of a pseudo-terminal (the line's bytes exactly as sent, the line set by
// RFC 2217, 0xFF both ways), a server that refuses, a name that does not
// resolve, a server that never answers, a connection that hangs, a slow
// name lookup, a server that serves another client, a server that goes
// away and comes back, and servers that send without end or make no sense:
// each wait ends within its bound, whatever arrives.
#include "device/net_link.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <termios.h>

#include <atomic>
#include <thread>

#include "../shared/hostile_server.h"
#include "../shared/ser2net_server.h"
#include "../shared/temp_folder.h"
#include "../time_bounds.h"
#include "device/exchange.h"
#include "pty_fixture.h"
#include "run/poll_cycle.h"

namespace {

using testpty::Bytes;
using testpty::Clock;
using testpty::msSince;

const Bytes WAKE_UP = {0x00, 0x15, 0x16, 0x17, 0x18};

std::string modeName(const ::testing::TestParamInfo<ser2nettest::Mode>& info) {
  return info.param == ser2nettest::Mode::Rfc2217 ? "Rfc2217" : "Raw";
}

// A listening socket on loopback that never answers: with a backlog it
// takes connections and says nothing; filled (backlog 0 and one connection
// waiting), further connections hang.
class QuietListener {
 public:
  explicit QuietListener(int backlog) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd_, backlog);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (backlog == 0) {
      // The one place in the queue is taken.
      filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
  }
  ~QuietListener() {
    if (filler_ >= 0) ::close(filler_);
    ::close(fd_);
  }
  QuietListener(const QuietListener&) = delete;
  QuietListener& operator=(const QuietListener&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int filler_ = -1;
  int port_ = 0;
};

struct NetworkLine : ::testing::TestWithParam<ser2nettest::Mode> {
  void SetUp() override {
    if (!ser2nettest::installed()) GTEST_SKIP() << "ser2net is not installed (scripts/deps)";
    initDevice(device);
    device.readTimeoutMs = 300;
  }
  void TearDown() override {
    closePort(device);
    releaseNodeLock(device);
  }
  // A server in front of the pty; rfc2217 opens the line at another speed
  // and format, with hardware flow control, so that only the client's
  // settings can make it 230400 8N1 without flow control.
  std::unique_ptr<ser2nettest::Server> serve(ser2nettest::Mode mode) {
    auto server = std::make_unique<ser2nettest::Server>(
        pty.slavePath(), mode, folder.path(),
        mode == ser2nettest::Mode::Rfc2217 ? "9600e72,rtscts" : "230400n81");
    EXPECT_TRUE(server->start()) << server->log();
    return server;
  }

  testpty::Pty pty;
  TempFolder folder;
  serDevice device;
};

TEST_P(NetworkLine, OpensWithTheWakeUpAndCarriesEveryByte) {
  const auto server = serve(GetParam());
  setAddress(device, server->address().c_str());
  const auto start = Clock::now();
  openPort(device);
  ASSERT_EQ(device.isOpen, 1) << device.errorText << " / " << device.linkReason << "\n"
                              << server->log();
  EXPECT_LT(msSince(start), timebound::ms(1000));
  EXPECT_STREQ(device.errorText, "");
  // Nothing of the negotiation reaches the line: only the wake-up.
  EXPECT_EQ(pty.read(WAKE_UP.size()), WAKE_UP);

  if (GetParam() == ser2nettest::Mode::Rfc2217) {
    // The server set the line as the client asked (seen on the line's own settings).
    termios line{};
    ASSERT_EQ(tcgetattr(pty.master(), &line), 0);
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B230400));
    EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(device.telnet.answeredBaudrate(), 230400u);
  }

  // 0xFF and the telnet command bytes pass unchanged both ways.
  const Bytes out = {0xFF, 0x0D, 0x00, 0xFF, 0xFF, 0xFA, 0xF0, 0x0A};
  ASSERT_EQ(writeBytes(device, out.data(), out.size()), LinkResult::Ok);
  EXPECT_EQ(pty.read(out.size()), out);
  const Bytes back = {0x4C, 0xFF, 0xFF, 0x00, 0xFB, 0xFF, 0x0D};
  pty.write(back);
  Bytes got(back.size());
  ASSERT_EQ(readBytes(device, got.data(), got.size()), LinkResult::Ok) << device.errorText;
  EXPECT_EQ(got, back);
  EXPECT_TRUE(pty.drain(80).empty());
}

TEST_P(NetworkLine, AServerThatGoesAwayIsAnUnpluggedLineAndComesBack) {
  const auto server = serve(GetParam());
  setAddress(device, server->address().c_str());
  openPort(device);
  ASSERT_EQ(device.isOpen, 1) << device.linkReason;
  pty.read(WAKE_UP.size());

  server->stop();
  unsigned char byte = 0;
  const auto start = Clock::now();
  EXPECT_EQ(readBytes(device, &byte, 1), LinkResult::NoReply);
  EXPECT_EQ(device.lineGone, 1);
  EXPECT_LT(msSince(start), timebound::ms(250));  // at once, not after the read bound
  const unsigned char poll = 0x01;
  EXPECT_EQ(writeBytes(device, &poll, 1), LinkResult::WriteFailed);
  EXPECT_STREQ(device.errorText, "Error writing USB");
  closePort(device);

  openPort(device);
  EXPECT_EQ(device.isOpen, 0);
  EXPECT_STREQ(device.errorText, "Cannot open device file");
  EXPECT_EQ(std::string(device.linkReason),
            server->address() + ": the connection was refused (nothing listens at that port)");

  ASSERT_TRUE(server->start()) << server->log();
  openPort(device);
  ASSERT_EQ(device.isOpen, 1) << device.linkReason;
  EXPECT_STREQ(device.linkReason, "");
  EXPECT_EQ(pty.read(WAKE_UP.size()), WAKE_UP);
}

// One client at a time: a monitored run keeps its connection between its
// opens, and a second program gets the text of a generator in use; after
// the run the server is free again.
TEST_P(NetworkLine, AHeldConnectionKeepsTheGeneratorToItsRun) {
  const auto server = serve(GetParam());
  setAddress(device, server->address().c_str());
  openPort(device);
  ASSERT_EQ(device.isOpen, 1) << device.linkReason;
  holdNodeLock(device);
  closePort(device);
  pty.read(WAKE_UP.size());

  serDevice other;
  initDevice(other);
  other.readTimeoutMs = 300;
  setAddress(other, server->address().c_str());
  openPort(other);
  if (GetParam() == ser2nettest::Mode::Rfc2217) {
    EXPECT_EQ(other.isOpen, 0);
    EXPECT_EQ(other.inUse, 1);
    EXPECT_EQ(
        std::string(other.errorText),
        "The generator is in use by another program (another client of " + server->address() + ")");
  } else {
    // A raw port cannot say so before the first exchange: the server's
    // notice takes the place of the answer, and the attention fails.
    EXPECT_EQ(getAttention(other), LinkResult::NoAttention);
    closePort(other);
  }
  EXPECT_TRUE(pty.drain(80).empty());  // nothing of the second program reached the line

  // The run opens again on the same connection, with its wake-up.
  openPort(device);
  ASSERT_EQ(device.isOpen, 1) << device.linkReason;
  EXPECT_EQ(pty.read(WAKE_UP.size()), WAKE_UP);
  releaseNodeLock(device);
  EXPECT_EQ(device.isOpen, 0);  // the connection ended with the run

  const auto deadline = Clock::now() + std::chrono::milliseconds(2000);
  do {
    openPort(other);
  } while (other.isOpen == 0 && Clock::now() < deadline);
  EXPECT_EQ(other.isOpen, 1) << other.errorText << " / " << other.linkReason;
  closePort(other);
}

INSTANTIATE_TEST_SUITE_P(Ser2net, NetworkLine,
                         ::testing::Values(ser2nettest::Mode::Rfc2217, ser2nettest::Mode::Raw),
                         modeName);

struct NetworkFailure : ::testing::Test {
  void SetUp() override {
    initDevice(device);
    device.readTimeoutMs = 200;
    device.connectTimeoutMs = 300;
  }
  void TearDown() override { closePort(device); }
  // Opens address; its time in milliseconds.
  long open(const std::string& address) {
    setAddress(device, address.c_str());
    const auto start = Clock::now();
    openPort(device);
    return msSince(start);
  }
  serDevice device;
};

TEST_F(NetworkFailure, EachEndsWithItsTextAndReasonWithinTheBound) {
  // A port where nothing listens: refused at once.
  const int port = ser2nettest::freePort();
  const std::string refused = "rfc2217://127.0.0.1:" + std::to_string(port);
  EXPECT_LT(open(refused), timebound::ms(200));
  EXPECT_EQ(device.isOpen, 0);
  EXPECT_STREQ(device.errorText, "Cannot open device file");
  EXPECT_EQ(std::string(device.linkReason),
            refused + ": the connection was refused (nothing listens at that port)");

  // A name that no resolver knows (the reserved top-level domain).
  device.connectTimeoutMs = 3000;
  EXPECT_LT(open("tcp://generator.invalid:2000"), timebound::ms(3500));
  EXPECT_EQ(device.isOpen, 0);
  EXPECT_STREQ(device.errorText, "Cannot open device file");
  const std::string reason = device.linkReason;
  EXPECT_TRUE(reason ==
                  "tcp://generator.invalid:2000: the name generator.invalid does not resolve" ||
              reason ==
                  "tcp://generator.invalid:2000: the name generator.invalid did not resolve "
                  "within 3 s")
      << reason;
  device.connectTimeoutMs = 300;

  // A server that takes the connection and never speaks: rfc2217 waits for
  // the line settings no longer than the bound.
  const QuietListener quiet(8);
  const long took = open("rfc2217://127.0.0.1:" + std::to_string(quiet.port()));
  EXPECT_GE(took, 290);
  EXPECT_LT(took, timebound::ms(800));
  EXPECT_EQ(device.isOpen, 0);
  EXPECT_STREQ(device.errorText, "Cannot open USB");
  EXPECT_EQ(std::string(device.linkReason), "rfc2217://127.0.0.1:" + std::to_string(quiet.port()) +
                                                ": the server did not set the line within 1 s");
  // A raw port needs no settings: the silent generator behind it is found
  // out by the exchange, within its own bounds.
  open("tcp://127.0.0.1:" + std::to_string(quiet.port()));
  ASSERT_EQ(device.isOpen, 1);
  const auto start = Clock::now();
  EXPECT_EQ(getAttention(device), LinkResult::NoAttention);
  EXPECT_LT(msSince(start), timebound::ms(600));
  // Closing waits for the server to close its side too, within a bound.
  const auto closing = Clock::now();
  closePort(device);
  EXPECT_LT(msSince(closing), timebound::ms(800));

  // A connection that is never taken up.
  const QuietListener full(0);
  const long hung = open("tcp://127.0.0.1:" + std::to_string(full.port()));
  EXPECT_GE(hung, 290);
  EXPECT_LT(hung, timebound::ms(800));
  EXPECT_STREQ(device.errorText, "Cannot open device file");
  EXPECT_EQ(std::string(device.linkReason),
            "tcp://127.0.0.1:" + std::to_string(full.port()) + ": no answer within 1 s");

  // An address that is none.
  open("rfc2217://lab-pc");
  EXPECT_STREQ(device.errorText, "Cannot open device file");
  EXPECT_STREQ(device.linkReason,
               "rfc2217://lab-pc: the port is missing (as in rfc2217://lab-pc:2000)");
}

TEST_F(NetworkFailure, TheCancelEndsAConnectionAttemptAtOnce) {
  const QuietListener full(0);
  device.connectTimeoutMs = 3000;
  LineCancel cancel;
  device.cancel = &cancel;
  std::thread closer([&cancel] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel.request();
  });
  const long took = open("tcp://127.0.0.1:" + std::to_string(full.port()));
  closer.join();
  EXPECT_LT(took, timebound::ms(600));
  EXPECT_EQ(device.isOpen, 0);
  device.cancel = nullptr;
}

std::atomic<int> slowLookups{0};

int slowResolver(const char* host, const char* service, const addrinfo* hints, addrinfo** result) {
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  const int error = ::getaddrinfo(host, service, hints, result);
  ++slowLookups;
  return error;
}

// A name lookup that hangs holds the caller no longer than the bound; the
// lookup left behind finishes on its own later.
TEST_F(NetworkFailure, ASlowNameLookupIsLeftBehind) {
  netlink::useResolver(slowResolver);
  slowLookups = 0;
  const long took = open("rfc2217://localhost:1");
  EXPECT_LT(took, timebound::ms(500));
  EXPECT_STREQ(device.errorText, "Cannot open device file");
  EXPECT_STREQ(device.linkReason,
               "rfc2217://localhost:1: the name localhost did not resolve within 1 s");
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (slowLookups.load() == 0 && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(slowLookups.load(), 1);
  netlink::useResolver(nullptr);
}

// The peak resident memory of this process, in KB.
long peakKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

using hostiletest::Mode;

std::string hostileName(const ::testing::TestParamInfo<Mode>& info) {
  return hostiletest::modeName(info.param);
}

struct HostileServer : ::testing::TestWithParam<Mode> {
  void SetUp() override {
    initDevice(device);
    device.readTimeoutMs = 200;
    device.connectTimeoutMs = 500;
    ASSERT_GT(server.port(), 0);
  }
  void TearDown() override { closePort(device); }
  hostiletest::Server server{GetParam()};
  serDevice device;
};

// The line settings over telnet: whatever the server sends, the opening
// ends within its bound (never later because bytes keep coming), with the
// reason, and no memory grows with what was sent.
TEST_P(HostileServer, TheOpeningEndsWithinItsBound) {
  struct Expected {
    const char* errorText;
    const char* reason;  // the beginning of the reason after the address
  };
  const auto expected = [](Mode mode) -> Expected {
    switch (mode) {
      case Mode::EndlessSubnegotiation:
        return {"Cannot open USB", "the server sent a telnet subnegotiation without end"};
      case Mode::IacFlood:
        return {"Cannot open USB", "the server sent more than 64 KB without setting the line"};
      case Mode::Garbage:
        return {"Cannot open USB", "the server sent "};
      case Mode::CloseMidReply:
        return {"Cannot open device file", "the server closed the connection"};
      case Mode::Silence:
      case Mode::Slow:
        break;
    }
    return {"Cannot open USB", "the server did not set the line within 1 s"};
  }(GetParam());
  setAddress(device, server.address().c_str());
  const long before = peakKb();
  const auto start = Clock::now();
  openPort(device);
  const long took = msSince(start);
  EXPECT_LT(took, timebound::ms(800));
  EXPECT_EQ(device.isOpen, 0);
  EXPECT_STREQ(device.errorText, expected.errorText);
  const std::string reason = device.linkReason;
  EXPECT_EQ(reason.rfind(server.address() + ": " + expected.reason, 0), 0u) << reason;
  EXPECT_LT(peakKb() - before, 4096) << server.bytesSent() << " bytes sent";
}

// The reads of an exchange on a connection whose server misbehaves after
// the opening: a read ends after its silence without a data byte, and after
// its overall bound however slowly data trickles in; telnet commands keep
// no read alive, a subnegotiation without end ends the connection, and
// closing the connection is bounded too.
TEST_P(HostileServer, EveryReadAndTheCloseEndWithinTheirBounds) {
  netlink::Opened opened;
  telnet::Client telnet;
  LinkAddress address;
  std::string why;
  ASSERT_TRUE(parseLinkAddress(server.address("tcp").c_str(), address, why)) << why;
  opened = netlink::open(address, telnet, 500, nullptr);
  ASSERT_GE(opened.fd, 0) << opened.reason;
  // The client speaks first, as the exchange does (a server that closes
  // mid-reply answers it).
  const unsigned char attention = 0x02;
  ASSERT_FALSE(netlink::write(opened.fd, true, &attention, 1, 200, nullptr).failed);

  const long before = peakKb();
  unsigned char reply[62];
  const auto start = Clock::now();
  const nodecalls::Transfer read =
      netlink::read(opened.fd, &telnet, reply, sizeof reply, 200, 100000, nullptr);
  const long took = msSince(start);
  EXPECT_FALSE(read.cancelled);
  switch (GetParam()) {
    case Mode::Garbage:
      // Data: the read is full at once (the exchange finds it no reply),
      // unless the garbage began a subnegotiation without end.
      EXPECT_TRUE(read.count == sizeof reply || read.lineGone) << read.count;
      break;
    case Mode::EndlessSubnegotiation:
      EXPECT_TRUE(read.failed);
      EXPECT_TRUE(read.lineGone);
      EXPECT_EQ(read.count, 0u);
      break;
    case Mode::CloseMidReply:
      EXPECT_TRUE(read.lineGone);
      EXPECT_LT(took, timebound::ms(150));
      break;
    case Mode::Slow:
      // A byte each 100 ms never leaves the silence bound: the overall one ends it.
      EXPECT_GE(read.count, 2u);
      EXPECT_LT(read.count, sizeof reply);
      EXPECT_GE(took, 400);
      break;
    case Mode::IacFlood:
    case Mode::Silence:
      EXPECT_EQ(read.count, 0u);
      EXPECT_FALSE(read.lineGone);
      EXPECT_GE(took, 195);
      break;
  }
  EXPECT_LT(took, timebound::ms(700));
  EXPECT_LT(peakKb() - before, 4096) << server.bytesSent() << " bytes sent";

  // Leftovers are thrown away within a bound, then the connection ends.
  const auto discarding = Clock::now();
  netlink::discardInput(opened.fd, &telnet);
  EXPECT_LT(msSince(discarding), timebound::ms(300));
  const auto closing = Clock::now();
  netlink::closeConnection(opened.fd, 300, nullptr);
  EXPECT_LT(msSince(closing), timebound::ms(600));
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileServer,
                         ::testing::Values(Mode::EndlessSubnegotiation, Mode::IacFlood,
                                           Mode::Garbage, Mode::Silence, Mode::Slow,
                                           Mode::CloseMidReply),
                         hostileName);

// The window's close (and a signal to vornctl) cancels a line set-up that a
// trickle of bytes would otherwise keep busy until its bound.
TEST(HostileServerCancel, TheCancelEndsANegotiationAtOnce) {
  const hostiletest::Server server(Mode::Slow);
  serDevice device;
  initDevice(device);
  device.connectTimeoutMs = 5000;
  LineCancel cancel;
  device.cancel = &cancel;
  setAddress(device, server.address().c_str());
  std::thread closer([&cancel] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel.request();
  });
  const auto start = Clock::now();
  openPort(device);
  const long took = msSince(start);
  closer.join();
  EXPECT_GE(took, 195);
  EXPECT_LT(took, 200 + timebound::ms(100));
  EXPECT_EQ(device.isOpen, 0);
  EXPECT_GT(server.clients(), 0);
  device.cancel = nullptr;
}

// The window's close while the poller opens a server that sets no line: the
// wait ends at once, and the stop that the close sends again opens the
// server within a short bound, not the usual one.
TEST(HostileServerCancel, TheWindowsCloseEndsWithinAShortBound) {
  const hostiletest::Server server(Mode::Slow);
  serDevice device;
  initDevice(device);
  setAddress(device, server.address().c_str());
  SilentStatusSink sink;
  PollCycle poller(&device, &sink);
  poller.stopRequest = 1;
  std::thread cycle([&poller] { poller.runCycle(); });
  const auto connected = Clock::now() + std::chrono::seconds(2);
  while (server.clients() == 0 && Clock::now() < connected)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto start = Clock::now();
  poller.cancelWaits();
  cycle.join();
  EXPECT_LT(msSince(start), timebound::ms(100));
  poller.finishOnQuit();
  const long took = msSince(start);
  EXPECT_GE(took, 990);
  EXPECT_LT(took, timebound::ms(1300));
  EXPECT_EQ(server.clients(), 2);
  EXPECT_EQ(device.connectTimeoutMs, 3000);  // the usual bound again afterwards
  closePort(device);
}

}  // namespace

// The generator served on its network port, in-process: the line's pace
// counts the line's bytes (not the doubled ones of a Telnet connection),
// and a fault that holds the computer's writes holds a network client's.
#include <gtest/gtest.h>

#include <chrono>

#include "../time_bounds.h"
#include "net_client.h"
#include "pty_client.h"
#include "sim/generator.h"

namespace {

using simtest::Bytes;
using simtest::NetClient;
using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

TEST(GeneratorNetwork, PacedLineCountsTheLineBytesOfATelnetConnection) {
  vornsim::Config config;
  config.pacedLine = true;
  vornsim::Generator sim(config);
  ASSERT_TRUE(sim.startNetwork(vornsim::NetMode::Rfc2217, 0)) << sim.lastError();
  NetClient client(std::stoi(sim.address().substr(sim.address().rfind(':') + 1)));
  ASSERT_TRUE(client.connected());
  EXPECT_EQ(client.read(12).size(), 12u);  // the server's offers
  // 2304 body bytes of 0xFF and the 9 of the frame: 2313 bytes on the line,
  // 100.4 ms, though the connection carries 2304 more.
  const Bytes body(2304, 0xFF);
  Bytes doubled;
  const Bytes frame = simtest::frame(0x0D, body, simtest::crc16(body));
  vornsim::TelnetServer::escape(frame.data(), frame.size(), doubled);
  const auto start = Clock::now();
  client.write({0x08});
  ASSERT_EQ(client.read(1), Bytes{0x4C});
  client.write(doubled);
  ASSERT_EQ(client.read(1), Bytes{0x4B});
  EXPECT_GE(msSince(start), 100);
  EXPECT_LT(msSince(start), timebound::ms(1000));
  EXPECT_EQ(sim.lastProgramBlockPayload(), body);
}

TEST(GeneratorNetwork, AWriteFailureHoldsTheClientsBytesUntilItEnds) {
  vornsim::Generator sim;
  ASSERT_TRUE(sim.startNetwork(vornsim::NetMode::Tcp, 0)) << sim.lastError();
  vornsim::Fault fault{};
  fault.kind = vornsim::FaultKind::WriteFailure;
  fault.command = 0x08;
  fault.delayMs = 300;
  sim.addFault(fault);
  NetClient client(std::stoi(sim.address().substr(sim.address().rfind(':') + 1)));
  client.write({0x08});
  ASSERT_EQ(client.read(1), Bytes{0x4C});
  const auto start = Clock::now();
  client.write({0x08});
  EXPECT_TRUE(client.read(1, 150).empty());
  EXPECT_EQ(client.read(1, 1000), Bytes{0x4C});
  EXPECT_GE(msSince(start), 250);
  EXPECT_EQ(sim.received(), (Bytes{0x08, 0x08}));
}

}  // namespace

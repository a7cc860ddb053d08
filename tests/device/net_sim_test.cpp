// The network link against the simulated generator served on loopback by
// itself (its own Telnet server, not a serial port server in front of a
// pty), once raw and once with RFC 2217: the link's opening and line
// settings, answered; the device information and a poll with the exact
// bytes on the generator's side; 0xFF doubled on a Telnet connection and
// not on a raw one; a second program turned away while a run holds the
// connection; an unplugged generator that comes back on the same port.
#include <gtest/gtest.h>

#include "../time_bounds.h"
#include "device/exchange.h"
#include "pty_fixture.h"
#include "sim/generator.h"
#include "sim/wire_records.h"
#include "sim_line.h"

namespace {

using simline::Bytes;
using simline::WAKE_UP;
using simline::operator+;
using vornsim::NetMode;

// What the link sends as a Telnet connection opens, written out here: it
// will do the COM port option and binary, asks for binary and suppress
// go-ahead; then, once the server agreed, 230400 bit/s, 8 data bits, no
// parity, 1 stop bit, no flow control.
const Bytes TELNET_OPENING = {0xFF, 0xFB, 44, 0xFF, 0xFB, 0, 0xFF, 0xFD, 0, 0xFF, 0xFD, 3};
const Bytes LINE_SETTINGS = {
    0xFF, 0xFA, 44, 1, 0x00, 0x03, 0x84, 0x00, 0xFF, 0xF0,  // 230400
    0xFF, 0xFA, 44, 2, 8,    0xFF, 0xF0,                    // data bits
    0xFF, 0xFA, 44, 3, 1,    0xFF, 0xF0,                    // no parity
    0xFF, 0xFA, 44, 4, 1,    0xFF, 0xF0,                    // one stop bit
    0xFF, 0xFA, 44, 5, 1,    0xFF, 0xF0,                    // no flow control
};

std::string modeName(const ::testing::TestParamInfo<NetMode>& info) {
  return info.param == NetMode::Rfc2217 ? "Rfc2217" : "Raw";
}

vornsim::Config generatorConfig() {
  vornsim::Config config;
  config.serialWord = 0xFFFF;  // 0xFF in the information record: doubled on Telnet
  return config;
}

// The device information record as the generator builds it (its first bytes
// of the reply).
Bytes expectedInfo() {
  const vornsim::Config config = generatorConfig();
  const Bytes reply = vornsim::deviceInfoReply(config, 0, config.freePages);
  return Bytes(reply.begin(), reply.begin() + DEVICE_INFO_SIZE);
}

struct SimServed : ::testing::TestWithParam<NetMode> {
  void SetUp() override {
    ASSERT_TRUE(sim.startNetwork(GetParam(), 0)) << sim.lastError();
    initDevice(device);
    device.readTimeoutMs = 300;
    setAddress(device, sim.address().c_str());
  }
  void TearDown() override {
    closePort(device);
    releaseNodeLock(device);
  }
  bool telnet() const { return GetParam() == NetMode::Rfc2217; }
  // What the generator received once count data bytes are in and it is quiet.
  Bytes wire(std::size_t count) {
    sim.waitReceived(count, 3000);
    sim.waitIdle(60, 2000);
    return sim.received();
  }

  vornsim::Generator sim{generatorConfig()};
  serDevice device;
};

TEST_P(SimServed, InformationAndAPollWithTheirExactBytes) {
  EXPECT_EQ(sim.address().rfind(telnet() ? "rfc2217://127.0.0.1:" : "tcp://127.0.0.1:", 0), 0u);
  openPort(device);
  ASSERT_EQ(device.isOpen, 1) << device.errorText << " / " << device.linkReason;
  DeviceInfo info;
  ASSERT_EQ(queryInfo(device, info), LinkResult::Ok) << device.errorText;
  EXPECT_EQ(Bytes(info.bytes, info.bytes + sizeof info.bytes), expectedInfo());

  const unsigned char poll = 0x01;
  ASSERT_EQ(writeBytes(device, &poll, 1), LinkResult::Ok);
  Bytes status(92);
  ASSERT_EQ(readBytes(device, status.data(), status.size()), LinkResult::Ok) << device.errorText;
  EXPECT_EQ(vornsim::getBigEndian(status, 58, 2), vornsim::kExtendedMarker);

  const Bytes data = WAKE_UP + simline::infoQuery() + Bytes{0x01};
  EXPECT_EQ(wire(data.size()), data);
  // The connection carried the Telnet opening and the line settings before
  // the data, and the server took the settings; a raw one carried the data alone.
  EXPECT_EQ(sim.receivedOnConnection(), telnet() ? TELNET_OPENING + LINE_SETTINGS + data : data);
  if (telnet()) {
    const vornsim::ComPortLine line = sim.comPortLine();
    EXPECT_EQ(line.baudrate, 230400u);
    EXPECT_EQ(line.datasize, 8);
    EXPECT_EQ(line.parity, 1);
    EXPECT_EQ(line.stopsize, 1);
    EXPECT_EQ(line.outboundFlow, 1);
    EXPECT_TRUE(device.telnet.lineAsAsked());
  }
}

TEST_P(SimServed, TheByteFFIsDoubledOnTelnetOnly) {
  openPort(device);
  ASSERT_EQ(device.isOpen, 1) << device.linkReason;
  ASSERT_EQ(wire(WAKE_UP.size()), WAKE_UP);
  sim.clearReceived();
  // Bytes the generator takes for no command; 0xFF among them both ways.
  const Bytes out = {0x02, 0xFF, 0xFF, 0x02};
  ASSERT_EQ(writeBytes(device, out.data(), out.size()), LinkResult::Ok);
  EXPECT_EQ(wire(out.size()), out);
  EXPECT_EQ(sim.receivedOnConnection(),
            (telnet() ? Bytes{0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x02} : out));
  // The reply's 0xFF bytes (the serial word) come back whole: a Telnet
  // server that did not double them, or a raw one that did, shifts the record.
  DeviceInfo info;
  ASSERT_EQ(queryInfo(device, info), LinkResult::Ok) << device.errorText;
  EXPECT_TRUE(info.valid());
  EXPECT_EQ(Bytes(info.bytes, info.bytes + sizeof info.bytes), expectedInfo());
}

// One client at a time: a run keeps its connection between its opens; a
// second program is turned away and nothing of it reaches the generator;
// once the run has let go, the generator serves the next one.
TEST_P(SimServed, AHeldConnectionKeepsTheGeneratorToItsRun) {
  openPort(device);
  ASSERT_EQ(device.isOpen, 1) << device.linkReason;
  holdNodeLock(device);
  closePort(device);
  ASSERT_EQ(wire(WAKE_UP.size()), WAKE_UP);
  sim.clearReceived();

  serDevice other;
  initDevice(other);
  other.readTimeoutMs = 300;
  setAddress(other, sim.address().c_str());
  openPort(other);
  if (telnet()) {
    EXPECT_EQ(other.isOpen, 0);
    EXPECT_EQ(other.inUse, 1);
    EXPECT_EQ(
        std::string(other.errorText),
        "The generator is in use by another program (another client of " + sim.address() + ")");
  } else {
    // A raw port cannot say so before the first exchange: the notice takes
    // the place of the answer.
    EXPECT_EQ(getAttention(other), LinkResult::NoAttention);
    closePort(other);
  }
  EXPECT_TRUE(sim.waitIdle(80, 2000));
  EXPECT_TRUE(sim.received().empty());

  openPort(device);
  ASSERT_EQ(device.isOpen, 1) << device.linkReason;
  EXPECT_EQ(wire(WAKE_UP.size()), WAKE_UP);
  releaseNodeLock(device);
  EXPECT_EQ(device.isOpen, 0);

  openPort(other);
  ASSERT_EQ(other.isOpen, 1) << other.errorText << " / " << other.linkReason;
  EXPECT_EQ(getAttention(other), LinkResult::Ok);
  closePort(other);
}

// A client that goes away in the middle of a command leaves nothing half
// done for the next: its attention and its half frame are forgotten.
TEST_P(SimServed, AClientThatGoesAwayLeavesTheGeneratorReady) {
  openPort(device);
  ASSERT_EQ(device.isOpen, 1) << device.linkReason;
  const Bytes half = {0x08, 0x0D, 0x40, 0x00, 0x00, 0x00};
  ASSERT_EQ(writeBytes(device, half.data(), half.size()), LinkResult::Ok);
  ASSERT_TRUE(sim.waitReceived(WAKE_UP.size() + half.size(), 2000));
  closePort(device);
  openPort(device);
  ASSERT_EQ(device.isOpen, 1) << device.linkReason;
  DeviceInfo info;
  EXPECT_EQ(queryInfo(device, info), LinkResult::Ok) << device.errorText;
  EXPECT_TRUE(info.valid());
}

// An unplug drops the connection and the port with it: the link sees a
// line that is gone and a server that refuses, until the generator is
// plugged in again on the same port.
TEST_P(SimServed, AnUnpluggedGeneratorComesBackOnTheSamePort) {
  sim.addFault(simline::fault(vornsim::FaultKind::Unplug, 0x05, 1, 10));
  openPort(device);
  ASSERT_EQ(device.isOpen, 1) << device.linkReason;
  DeviceInfo info;
  EXPECT_NE(queryInfo(device, info), LinkResult::Ok);
  EXPECT_FALSE(sim.plugged());
  closePort(device);
  openPort(device);
  EXPECT_EQ(device.isOpen, 0);
  EXPECT_EQ(std::string(device.linkReason),
            sim.address() + ": the connection was refused (nothing listens at that port)");

  ASSERT_TRUE(sim.replug()) << sim.lastError();
  openPort(device);
  ASSERT_EQ(device.isOpen, 1) << device.linkReason;
  EXPECT_EQ(queryInfo(device, info), LinkResult::Ok) << device.errorText;
}

INSTANTIATE_TEST_SUITE_P(Sim, SimServed, ::testing::Values(NetMode::Rfc2217, NetMode::Tcp),
                         modeName);

}  // namespace

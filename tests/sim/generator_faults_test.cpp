// Faults the simulated generator injects on request, and its life cycle:
// unplug and replug, and a stop that never hangs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "../time_bounds.h"
#include "pty_client.h"
#include "sim/generator.h"

namespace {

using simtest::Bytes;
using simtest::PtyClient;
using simtest::SimFixture;
using vornsim::Fault;
using vornsim::FaultKind;
using Clock = std::chrono::steady_clock;

// Talks to the simulated generator through its pseudo-terminal, injects a fault, and compares the
// bytes that come back with those of a sound exchange. The usual exchange is 0x08, answered by
// 0x4C, then 0x05, answered by 62 bytes; 0x01 is sent without that opening and brings 92. Most
// tests go on to show that the line works again once the fault is spent, cleared or undone by a
// replug. Each test builds its own fixture, so no fault leaks into the next.
Fault fault(FaultKind kind, int command = -1) {
  Fault f{};
  f.kind = kind;
  f.command = command;
  return f;
}

// Takes the reference reply from a generator without faults. The answer to 0x08 is read first, or
// it would become the first of the 62 bytes. Comparing it with replies from other fixtures
// requires the record to be the same in each of them.
Bytes goodInfo() {
  SimFixture fixture;
  PtyClient line(fixture.sim().linkPath());
  line.write({0x08});
  line.read(1);
  line.write({0x05});
  return line.read(62);
}

TEST(GeneratorFaults, ShapeOfTheReply) {
  const Bytes info = goodInfo();
  Bytes flipped = info;
  // Flips every bit, so the length stays and no byte matches: 0x4C would become 0xB3. This is what
  // a garbled record looks like when the fault names no byte; garbledAck names 0x4D and gets
  // exactly that.
  for (auto& b : flipped) b = static_cast<uint8_t>(b ^ 0xFF);
  Fault shortReply = fault(FaultKind::ShortReply, 0x05);
  shortReply.keepBytes = 10;
  Fault garbledAck = fault(FaultKind::GarbledReply, 0x08);
  garbledAck.byte = 0x4D;
  Fault wrongAttention = fault(FaultKind::WrongAttention);
  wrongAttention.byte = 0x4B;
  struct Case {
    const char* name;
    Fault fault;
    Bytes attention;  // answer to 0x08
    Bytes reply;      // answer to 0x05 (nothing when attention failed)
  } cases[] = {
      {"silence on the query", fault(FaultKind::Silence, 0x05), {0x4C}, {}},
      {"silence on the next exchange", fault(FaultKind::Silence), {}, {}},
      {"refusal", fault(FaultKind::Refuse, 0x05), {0x4C}, {0x6B}},
      {"short reply", shortReply, {0x4C}, Bytes(info.begin(), info.begin() + 10)},
      {"garbled record", fault(FaultKind::GarbledReply, 0x05), {0x4C}, flipped},
      {"garbled one-byte reply", garbledAck, {0x4D}, info},
      {"wrong attention byte", wrongAttention, {0x4B}, {}},
  };
  for (const auto& c : cases) {
    SimFixture fixture;
    PtyClient line(fixture.sim().linkPath());
    fixture.sim().addFault(c.fault);
    line.write({0x08});
    // A row that expects no bytes passes only after this read has given up, hence the short limit.
    EXPECT_EQ(line.read(1, 200), c.attention) << c.name;
    line.write({0x05});
    EXPECT_EQ(line.read(62, 200), c.reply) << c.name;
    // Each hit once: the next exchange is sound again.
    line.write({0x08});
    EXPECT_EQ(line.read(1), Bytes{0x4C}) << c.name;
    line.write({0x05});
    EXPECT_EQ(line.read(62), info) << c.name;
  }
}

TEST(GeneratorFaults, TimesAndClear) {
  SimFixture fixture;
  PtyClient line(fixture.sim().linkPath());
  // Refuses the first two attentions and lets the third through, as the list below expects.
  Fault twice = fault(FaultKind::Refuse, 0x08);
  twice.times = 2;
  fixture.sim().addFault(twice);
  for (uint8_t expected : {0x6B, 0x6B, 0x4C}) {
    line.write({0x08});
    EXPECT_EQ(line.read(1), Bytes{expected});
  }
  Fault always = fault(FaultKind::Silence, 0x01);
  // -1 sets no count, so the fault goes on until clearFaults.
  always.times = -1;
  fixture.sim().addFault(always);
  for (int i = 0; i < 3; ++i) {
    line.write({0x01});
    EXPECT_TRUE(line.read(92, 100).empty());
  }
  fixture.sim().clearFaults();
  line.write({0x01});
  EXPECT_EQ(line.read(92).size(), 92u);
}

TEST(GeneratorFaults, RefusedBlockIsNotTaken) {
  SimFixture fixture;
  PtyClient line(fixture.sim().linkPath());
  fixture.sim().addFault(fault(FaultKind::Refuse, 0x0D));
  Bytes body = simtest::text("1000\n");
  line.write({0x08});
  ASSERT_EQ(line.read(1), Bytes{0x4C});
  // The checksum is the right one, so the refusal can only come from the fault.
  line.write(simtest::frame(0x0D, body, simtest::crc16(body)));
  EXPECT_EQ(line.read(1), Bytes{0x6B});
  line.write({0x0B});
  line.write({0x01});
  // Byte 56 of the status tells that 0x0B found no program. A reply too short to have it makes
  // at() throw, which fails the test.
  EXPECT_EQ(line.read(92).at(56), 0x01);  // nothing to start
}

TEST(GeneratorFaults, SlowReplyComesInTwoHalves) {
  SimFixture fixture;
  PtyClient line(fixture.sim().linkPath());
  Fault slow = fault(FaultKind::SlowReply, 0x01);
  slow.delayMs = 300;
  fixture.sim().addFault(slow);
  line.write({0x01});
  EXPECT_TRUE(line.read(1, 150).empty());
  // Asks for exactly half of the 92 bytes. A read of all 92 would wait across the gap and hide it.
  EXPECT_EQ(line.read(46, 1000).size(), 46u);
  EXPECT_TRUE(line.read(1, 100).empty());  // the second half waits its turn
  Bytes rest = line.read(46, 1000);
  EXPECT_EQ(rest.size(), 46u);
}

// After its answer the line takes no byte from the computer for a while: a
// write waits (and one with a shorter bound of its own fails); later ones go
// through at once.
TEST(GeneratorFaults, WriteFailureHoldsTheComputersWritesForAWhile) {
  SimFixture fixture;
  PtyClient line(fixture.sim().linkPath());
  Fault stall = fault(FaultKind::WriteFailure, 0x01);
  stall.delayMs = 300;
  fixture.sim().addFault(stall);
  line.write({0x01});
  EXPECT_EQ(line.read(92).size(), 92u);  // answered as usual
  const auto t0 = Clock::now();
  line.write({0x02});
  // The bound is below the 300 ms of the fault because the hold starts with the answer, a little
  // before t0 is taken.
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(200));
  // Counts 0x01 and 0x02: the delayed byte did arrive and was not dropped.
  EXPECT_TRUE(fixture.sim().waitReceived(2, 1000));
  const auto t1 = Clock::now();
  line.write({0x08});
  EXPECT_EQ(line.read(1), Bytes{0x4C});
  EXPECT_LT(Clock::now() - t1, timebound::upTo(std::chrono::milliseconds(200)));
}

TEST(GeneratorFaults, UnplugInTheMiddleOfAReplyAndReplug) {
  SimFixture fixture;
  vornsim::Generator& sim = fixture.sim();
  const std::string link = sim.linkPath();
  {
    // The inner block closes this client before the replug, so the next one starts on a fresh
    // connection to the same path.
    PtyClient line(link);
    Fault unplug = fault(FaultKind::Unplug, 0x05);
    unplug.keepBytes = 20;
    sim.addFault(unplug);
    line.write({0x08});
    ASSERT_EQ(line.read(1), Bytes{0x4C});
    line.write({0x05});
    // The reply breaks off after 20 of its 62 bytes, and the client sees the hang-up after them.
    EXPECT_EQ(line.read(62, 500).size(), 20u);
    EXPECT_TRUE(line.hungUp());
    EXPECT_NE(::access(link.c_str(), F_OK), 0);  // the node is gone
    EXPECT_FALSE(sim.plugged());
  }
  ASSERT_TRUE(sim.replug());
  PtyClient again(link);
  ASSERT_TRUE(again.isOpen());
  again.write({0x08});
  EXPECT_EQ(again.read(1), Bytes{0x4C});

  // Unplug from the test's side, with the node open.
  sim.unplug();
  EXPECT_TRUE(again.hungUp());
  EXPECT_FALSE(PtyClient(link).isOpen());
  ASSERT_TRUE(sim.replug());
  EXPECT_TRUE(PtyClient(link).isOpen());
}

TEST(GeneratorFaults, StopNeverHangs) {
  SimFixture fixture;
  PtyClient line(fixture.sim().linkPath());
  Fault slow = fault(FaultKind::SlowReply, 0x01);
  slow.delayMs = 30000;
  fixture.sim().addFault(slow);
  line.write({0x01});
  // Makes sure the command has reached the generator. Otherwise stop could run before any slow
  // reply was under way, and the test would prove nothing.
  ASSERT_TRUE(fixture.sim().waitReceived(1, 1000));
  auto t0 = Clock::now();
  fixture.sim().stop();
  // Far less than the 30 seconds of the fault, so stop has to break off the wait and not sit it
  // out.
  EXPECT_LT(Clock::now() - t0, timebound::upTo(std::chrono::seconds(2)));
  EXPECT_TRUE(line.hungUp());
  fixture.sim().stop();  // twice is harmless
}

}  // namespace

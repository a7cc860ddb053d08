// Status replies a test scripts in place of the running program's, over the
// pseudo-terminal: order and repetition, the syntax error text, raw replies
// of any length, and faults on scripted replies.
#include <gtest/gtest.h>

#include "generator_fixture.h"
#include "sim/generator.h"

namespace {

using simtest::Bytes;
using simtest::GeneratorTest;
using simtest::PtyClient;
using vornsim::Fault;
using vornsim::FaultKind;
using vornsim::RunStatus;

RunStatus status(uint32_t total, uint32_t remaining, uint16_t line, uint8_t flags) {
  RunStatus s;
  s.totalTime = total;
  s.remainingTime = remaining;
  s.line = line;
  s.flags = flags;
  return s;
}

void putBigEndian(Bytes& r, size_t offset, uint32_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i)
    r[offset + i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
}

// A status reply with every row empty, laid out from the protocol table: 92
// bytes with the marker, or 62 without.
Bytes reply(uint32_t total, uint32_t remaining, uint16_t line, uint8_t flags, size_t size = 92) {
  Bytes r(size, 0);
  putBigEndian(r, 0, total, 4);
  putBigEndian(r, 4, remaining, 4);
  putBigEndian(r, 8, line, 2);
  r[56] = flags;
  if (size == 92) putBigEndian(r, 58, 1382, 2);
  return r;
}

Bytes errorRecord(const std::string& text) {
  Bytes r(62, 0);
  std::copy(text.begin(), text.end(), r.begin());
  return r;
}

TEST_F(GeneratorTest, ScriptedRepliesInOrderThenTheLastRepeats) {
  sendProgram("dwell 1000\n100\n200\n");
  line.write({0x0B});
  struct Case {
    const char* name;
    uint32_t total, remaining;
    uint16_t line;
    uint8_t flags;
  } cases[] = {
      {"stopped and paused at once", 10, 4, 3, 0x05},
      {"line 0", 10, 4, 0, 0x00},
      {"line 65535", 10, 4, 65535, 0x00},
      {"total time alone changes", 100, 50, 2, 0x00},
      {"total time alone changes again", 120, 50, 2, 0x00},
      {"GRS set", 120, 40, 2, 0x20},
      {"GRS clear", 120, 39, 2, 0x00},
      {"GRS set again", 120, 38, 2, 0x20},
  };
  std::vector<RunStatus> script;
  for (const auto& c : cases) script.push_back(status(c.total, c.remaining, c.line, c.flags));
  sim().scriptStatus(script);
  for (const auto& c : cases)
    EXPECT_EQ(poll(), reply(c.total, c.remaining, c.line, c.flags)) << c.name;
  // The program ran on underneath, and the run controls act on it.
  line.write(simtest::repeat(0x07, 10));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(poll(), reply(120, 38, 2, 0x20)) << "repeat " << i;
  sim().clearStatusScript();
  Bytes own = poll();
  EXPECT_EQ(own[56], 0x00);
  EXPECT_EQ(simtest::bigEndian(own, 8, 2), 3u);
  EXPECT_EQ(simtest::field(own, 24, 12), "200.000");
}

TEST_F(GeneratorTest, ScriptedSyntaxErrorAndItsText) {
  sendProgram("1000\n\nwobble 3\n");
  line.write({0x0B});
  sim().scriptStatus({status(0, 0, 7, 0x03)});
  sim().setSyntaxErrorText("bad number '12x'");
  EXPECT_EQ(poll(), reply(0, 0, 7, 0x03));
  EXPECT_EQ(exchange({0x03}, 62), errorRecord("bad number '12x'"));
  sim().clearStatusScript();  // the program's own error again
  EXPECT_EQ(poll(), reply(0, 0, 3, 0x03));
  EXPECT_EQ(exchange({0x03}, 62), errorRecord("unknown word 'wobble'"));
}

TEST_F(GeneratorTest, RawRepliesGoOutAsTheyAre) {
  vornsim::Config config = sim().config();
  config.firmwareVersion = 17;  // a generator that answers 62 bytes
  sim().setConfig(config);
  const Bytes longReply = reply(30, 20, 4, 0x00);
  sim().scriptStatus({status(30, 20, 4, 0x00)});
  sim().scriptRawStatus({longReply, {0x01, 0x02, 0x03}, {}});
  EXPECT_EQ(poll(62), reply(30, 20, 4, 0x00, 62));  // a RunStatus takes the generator's form
  EXPECT_EQ(exchange({0x01}, 93, 300), longReply);
  EXPECT_EQ(exchange({0x01}, 62, 300), (Bytes{0x01, 0x02, 0x03}));
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(exchange({0x01}, 1, 200).empty()) << "repeat " << i;
  // What comes next replaces the reply that was repeating.
  sim().scriptRawStatus({{0x55}});
  EXPECT_EQ(exchange({0x01}, 62, 300), Bytes{0x55});
}

TEST_F(GeneratorTest, FaultsHitScriptedReplies) {
  sim().scriptStatus({status(1, 1, 1, 0), status(2, 2, 2, 0), status(3, 3, 3, 0)});
  Fault fault{};
  fault.command = 0x01;
  fault.kind = FaultKind::Silence;
  sim().addFault(fault);
  EXPECT_TRUE(exchange({0x01}, 92, 200).empty());
  EXPECT_EQ(poll(), reply(1, 1, 1, 0));  // the silenced poll took nothing
  fault.kind = FaultKind::ShortReply;
  fault.keepBytes = 10;
  sim().addFault(fault);
  const Bytes second = reply(2, 2, 2, 0);
  EXPECT_EQ(exchange({0x01}, 92, 300), Bytes(second.begin(), second.begin() + 10));
  fault.kind = FaultKind::Unplug;
  fault.keepBytes = 20;
  sim().addFault(fault);
  const Bytes third = reply(3, 3, 3, 0);
  EXPECT_EQ(exchange({0x01}, 92, 500), Bytes(third.begin(), third.begin() + 20));
  EXPECT_TRUE(line.hungUp());
  ASSERT_TRUE(sim().replug());
  PtyClient again(sim().linkPath());
  again.write({0x01});
  EXPECT_EQ(again.read(92), third);  // the last one repeats, across a replug too
}

}  // namespace

// Each exchange of the simulated generator, byte for byte over its
// pseudo-terminal, as the application would speak it.
#include "sim/generator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "../time_bounds.h"
#include "generator_fixture.h"

namespace {

using simtest::Bytes;
using simtest::GeneratorTest;
using simtest::PtyClient;
using simtest::SimFixture;

// The generator takes these bytes without a reply but still logs them, so the wake-up test finds
// them unchanged at the head of received().
const Bytes kWakeUp{0x00, 0x15, 0x16, 0x17, 0x18};

TEST_F(GeneratorTest, LinkedUnderTheAdapterName) {
  EXPECT_EQ(sim().linkPath(), fixture.folder() + "/tty.usbserial-QZ0001");
  EXPECT_TRUE(line.isOpen());
  vornsim::Generator second;
  // The folder does not exist, so start() has to return false and leave a reason in lastError().
  EXPECT_FALSE(second.start("/nonexistent-folder"));
  EXPECT_FALSE(second.lastError().empty());
}

TEST_F(GeneratorTest, WakeUpThenAttentionAndQueries) {
  line.write(kWakeUp);
  EXPECT_TRUE(line.read(1, 200).empty());  // accepted silently
  EXPECT_EQ(exchange({0x08}, 1), Bytes{0x4C});
  // 0x05 is answered here only because the 0x08 just before it gained attention.
  Bytes info = exchange({0x05}, 62);
  ASSERT_EQ(info.size(), 62u);
  EXPECT_EQ(simtest::bigEndian(info, 0, 4), 2u);
  EXPECT_EQ(simtest::bigEndian(info, 4, 4), 0x19051966u);
  // Byte 35 is the firmware version, as the test of the status forms shows by changing it.
  // fastConfig() sets only the time scale, so 18 is the default.
  EXPECT_EQ(info[35], 18);
  // The key pad query as the application sends it: 0x02, attention, 0x0F.
  EXPECT_EQ(exchange({0x02, 0x08}, 1), Bytes{0x4C});
  // The lone 0x02 above drew no byte of its own, since the first one back was the 0x4C; 0x0F then
  // spends that attention.
  Bytes keypad = exchange({0x0F}, 100);
  ASSERT_EQ(keypad.size(), 100u);
  EXPECT_EQ(simtest::bigEndian(keypad, 4, 2), 500u);
  EXPECT_TRUE(line.read(1, 100).empty());  // nothing more than asked for
  Bytes expected = kWakeUp;
  expected.insert(expected.end(), {0x08, 0x05, 0x02, 0x08, 0x0F});
  // The log keeps the bytes in the order sent, including those that got no reply.
  EXPECT_EQ(sim().received(), expected);
}

TEST_F(GeneratorTest, CommandsThatNeedAttentionGetNoReplyWithoutIt) {
  // Silence is the passing result in this test, so each of these reads waits out its whole
  // timeout.
  EXPECT_TRUE(exchange({0x05}, 62, 200).empty());
  EXPECT_TRUE(exchange({0x0F}, 100, 200).empty());
  Bytes body = simtest::text("1000\n");
  // The frame is complete and its CRC is right, which leaves the missing attention as the only
  // reason for silence.
  EXPECT_TRUE(exchange(simtest::frame(0x0D, body, simtest::crc16(body)), 1, 200).empty());
  EXPECT_TRUE(exchange(simtest::repeat(0x0C, 10), 1, 400).empty());
  // Ten 0x0C are the full delete sequence. Silence alone would not prove that it was ignored, so
  // the autorun file must still be there.
  EXPECT_TRUE(sim().autorunPresent());
  // Attention is used up by one command.
  EXPECT_EQ(exchange({0x08}, 1), Bytes{0x4C});
  EXPECT_EQ(exchange({0x05}, 62).size(), 62u);
  EXPECT_TRUE(exchange({0x05}, 62, 200).empty());
}

TEST_F(GeneratorTest, ProgramBlockCrcAndLength) {
  Bytes body(1000, 'a');
  body.back() = 0;
  Bytes block = simtest::frame(0x0D, body, simtest::crc16(body));
  // The length field goes out low byte first: 1000 is 0x03E8, sent as E8 03 00 00. The numbers in
  // the replies are high byte first, hence bigEndian() elsewhere.
  EXPECT_EQ(Bytes(block.begin() + 1, block.begin() + 5), (Bytes{0xE8, 0x03, 0x00, 0x00}));
  struct Case {
    const char* name;
    // The field is 32 bits wide although the CRC has 16. Setting bit 16 leaves the low half
    // correct, so that case fails only if the generator compares the whole field.
    uint32_t crcField;
    uint8_t reply;
  } cases[] = {
      {"good", simtest::crc16(body), 0x4B},
      {"bad crc", simtest::crc16(body) ^ 1u, 0x6B},
      {"crc with high bytes set", simtest::crc16(body) | 0x10000u, 0x6B},
  };
  // Attention is asked for again in each pass because the block before used it up. The payload is
  // checked after a refusal too: a block with a bad CRC is answered 0x6B, yet its body can still
  // be read back.
  for (const auto& c : cases) {
    EXPECT_EQ(exchange({0x08}, 1), Bytes{0x4C}) << c.name;
    EXPECT_EQ(exchange(simtest::frame(0x0D, body, c.crcField), 1), Bytes{c.reply}) << c.name;
    EXPECT_EQ(sim().lastProgramBlockPayload(), body) << c.name;
  }
}

TEST(GeneratorFrames, ShortBlockGetsNoReplyAndIsForgotten) {
  vornsim::Config config;
  config.frameTimeoutMs = 200;
  SimFixture fixture(config);
  PtyClient line(fixture.sim().linkPath());
  Bytes body(100, 'x');
  Bytes block = simtest::frame(0x0D, body, simtest::crc16(body));
  // The full frame is 109 bytes, 100 of body and 9 around it. Cut to 50, it announces more than
  // ever arrives, and the generator waits for the rest until frameTimeoutMs.
  block.resize(50);
  line.write({0x08});
  ASSERT_EQ(line.read(1), Bytes{0x4C});
  line.write(block);
  // 500 ms is well past the 200 ms frame deadline, so this read both proves the silence and lets
  // the deadline go by before the next command.
  EXPECT_TRUE(line.read(1, 500).empty());
  line.write({0x08});  // after the frame's deadline, commands are commands again
  EXPECT_EQ(line.read(1), Bytes{0x4C});
}

TEST(GeneratorFrames, PacedLineTakesTheLineTimeOfEachByte) {
  vornsim::Config config;
  config.pacedLine = true;
  SimFixture fixture(config);
  PtyClient line(fixture.sim().linkPath());
  // 2304 body bytes and the 9 of the frame: 2313 bytes of 10 bits, 100.4 ms.
  Bytes body(2304, 'p');
  // The clock starts before the attention byte, so the measured time covers slightly more than the
  // frame. 23130 bits in 100.4 ms is a rate of 230400 bits per second.
  const auto start = std::chrono::steady_clock::now();
  line.write({0x08});
  ASSERT_EQ(line.read(1), Bytes{0x4C});
  line.write(simtest::frame(0x0D, body, simtest::crc16(body)));
  ASSERT_EQ(line.read(1), Bytes{0x4B});
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  // The cast drops fractions, so 100.4 ms counts as 100 and the bound has to be inclusive. An
  // unpaced line would fail here.
  EXPECT_GE(took.count(), 100);
  EXPECT_LT(took.count(), timebound::ms(1000));
  EXPECT_EQ(fixture.sim().lastProgramBlockPayload(), body);
}

TEST_F(GeneratorTest, MonitoredRunReportsTimesLinesAndStops) {
  sendProgram("dwell 20\nduty 25\n1000\nchan d 33\n2000\n");  // 40 program seconds, 2 s real
  line.write({0x0B});
  Bytes first = poll();
  ASSERT_EQ(first.size(), 92u);
  EXPECT_EQ(simtest::bigEndian(first, 0, 4), 40u);
  EXPECT_EQ(simtest::bigEndian(first, 8, 2), 3u);
  EXPECT_EQ(simtest::field(first, 24, 12), "1000.000");
  // Row A has its frequency text at byte 24 and its duty text at byte 48.
  EXPECT_EQ(std::string(first.begin() + 48, first.begin() + 52), "25.0");
  EXPECT_EQ(first[56], 0);
  EXPECT_EQ(simtest::bigEndian(first, 58, 2), 1382u);
  EXPECT_TRUE(sim().programRunning());
  EXPECT_TRUE(sim().monitoredRun());
  // Poll every 100 ms until the run reports stopped; line 5 shows up on the way.
  bool sawLine5 = false;
  // Declared outside the loop because the checks after it look at the reply that ended it.
  Bytes last;
  // The run needs 2 s of real time; the deadline only keeps a run that never stops from hanging
  // the test.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    last = poll();
    ASSERT_EQ(last.size(), 92u);
    if (last[56] & 0x01) break;
    if (simtest::bigEndian(last, 8, 2) == 5) {
      sawLine5 = true;
      // Row D lies beyond byte 62, so only the 92-byte form can carry it.
      EXPECT_EQ(simtest::field(last, 64, 13), "33.000");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(sawLine5);
  // The whole byte is compared: a run that ends by itself sets the stopped bit and no other.
  EXPECT_EQ(last[56], 0x01);
  EXPECT_EQ(simtest::bigEndian(last, 4, 4), 0u);
  EXPECT_FALSE(sim().programRunning());
  EXPECT_EQ(poll()[56], 0x01);  // stays stopped until a new start
}

// The status reply holds a time in 32 bits: a program that runs longer reports
// the largest time it can hold, and its pause runs all the same.
TEST_F(GeneratorTest, TimesBeyondThirtyTwoBitsReportTheLargestTime) {
  // The first program is exactly the largest 32-bit value and the second is one more. In the
  // third, each pause fits but their sum of 6000000000 does not, so the limit has to apply to the
  // total as well.
  struct Case {
    std::string program;
    uint32_t time;
    uint16_t line;
  };
  const Case cases[] = {
      {"pause 4294967295\n", 4294967295u, 1},
      {"pause 4294967296\n", 0xFFFFFFFFu, 1},
      {"pause 3000000000\npause 3000000000\n", 0xFFFFFFFFu, 1},
      {"dwell 9999999999999.5\n1000\n", 0xFFFFFFFFu, 2},
      {"pause 1" + std::string(400, '0') + "\n", 0xFFFFFFFFu, 1},  // past any double
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.substr(0, 40));
    sendProgram(c.program);
    line.write({0x0B});
    Bytes reply = poll();
    ASSERT_EQ(reply.size(), 92u);
    EXPECT_EQ(simtest::bigEndian(reply, 0, 4), c.time);
    // Remaining time is rounded up, so in the first case it still equals the total while less than
    // one program second, 50 ms of real time, has passed.
    EXPECT_EQ(simtest::bigEndian(reply, 4, 4), c.time);
    EXPECT_EQ(simtest::bigEndian(reply, 8, 2), c.line);
    EXPECT_EQ(reply[56] & 0x01, 0);  // running
    // Ends the run before the next program is sent; left alone, it would go on for years.
    line.write(simtest::repeat(0x02, 10));
    EXPECT_EQ(poll()[56] & 0x01, 0x01);
  }
}

TEST_F(GeneratorTest, StandAloneRunAndStopSequence) {
  sendProgram("dwell 1000\n1000\n");
  // Taken after the upload, so the start byte is number before + 1 and the last of the ten stop
  // bytes is number before + 11.
  size_t before = sim().received().size();
  line.write({0x10});
  // The log and the handling of a byte happen together.
  ASSERT_TRUE(sim().waitReceived(before + 1, 1000));
  EXPECT_TRUE(sim().programRunning());
  EXPECT_FALSE(sim().monitoredRun());
  line.write(simtest::repeat(0x02, 10));
  ASSERT_TRUE(sim().waitReceived(before + 11, 1000));
  EXPECT_FALSE(sim().programRunning());
  // The flags are read from the generator directly, as a stand-alone run has no status polls.
  EXPECT_EQ(sim().stateFlags(), 0x01);
}

TEST_F(GeneratorTest, SyntaxErrorRecord) {
  EXPECT_EQ(exchange({0x03}, 62), Bytes(62, 0));  // no error yet: empty text
  sendProgram("1000\n\nwobble 3\n");
  line.write({0x0B});
  Bytes status = poll();
  // The upload was accepted with 0x4B; the error shows only once the program is started. 0x03 is
  // stopped, 0x01, together with syntax error, 0x02.
  EXPECT_EQ(status[56], 0x03);
  EXPECT_EQ(simtest::bigEndian(status, 8, 2), 3u);
  Bytes record = exchange({0x03}, 62);
  ASSERT_EQ(record.size(), 62u);
  EXPECT_EQ(simtest::field(record, 0, 62), "unknown word 'wobble'");
}

// True when no row shows anything: texts, duties and row F's numbers all zero.
bool rowsEmpty(const Bytes& status) {
  auto zero = [&](size_t from, size_t to) {
    return std::all_of(status.begin() + from, status.begin() + to,
                       [](uint8_t b) { return b == 0; });
  };
  // The size is tested first because the ranges would run past the end of a shorter reply. Bytes
  // 56 to 59 are left out: they hold the flags and the marker, which stay set while the rows are
  // blank.
  return status.size() == 92 && zero(10, 56) && zero(60, 92);
}

TEST_F(GeneratorTest, RunControlsEvenWhenSplit) {
  sendProgram("dwell 1000\nchan c 5\n100\n200\n");
  line.write({0x0B});
  EXPECT_EQ(poll()[56], 0x00);
  line.write(simtest::repeat(0x04, 4));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // Four bytes and then six, 30 ms apart, must count as one sequence of ten and toggle the pause
  // once.
  line.write(simtest::repeat(0x04, 6));
  Bytes paused = poll();
  EXPECT_EQ(paused[56], 0x04);
  EXPECT_TRUE(rowsEmpty(paused));
  // Time stands still: 300 ms are 6 program seconds at this time scale.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The whole reply is compared, remaining time included, so a clock that went on would show as 6
  // seconds less.
  EXPECT_EQ(poll(), paused);
  // Pause is a toggle, so this second sequence resumes the run before hold is switched on.
  line.write(simtest::repeat(0x04, 10));
  line.write(simtest::repeat(0x06, 10));
  Bytes held = poll();
  EXPECT_EQ(held[56], 0x08);
  // Unlike a pause, hold keeps the rows on show; only the clock stops, which the second poll
  // confirms.
  EXPECT_EQ(simtest::field(held, 24, 12), "100.000");
  EXPECT_EQ(simtest::field(held, 10, 12), "5.000");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(poll(), held);
  line.write(simtest::repeat(0x06, 10));
  line.write(simtest::repeat(0x07, 10));
  Bytes skipped = poll();
  EXPECT_EQ(skipped[56], 0x00);
  EXPECT_EQ(simtest::bigEndian(skipped, 8, 2), 4u);
}

TEST_F(GeneratorTest, ProgramWalkedLineByLine) {
  sendProgram(
      "dwell 1000\n"            // 1
      "grs\n"                   // 2
      "1000\n"                  // 3  GRS
      "2000\n"                  // 4
      "grs\n"                   // 5
      "duty 20\n"               // 6
      "chan c 5\n"              // 7
      "\n"                      // 8
      "3000\n"                  // 9  GRS again
      "grs\n"                   // 10
      "pause 1000\n"            // 11 programmed pause; the GRS waits for a frequency line
      "4000\n"                  // 12 GRS a third time
      "sweep 100 200 1000\n");  // 13
  line.write({0x0B});
  // The timed lines in the order they run, with the flags and row texts expected on each. Lines
  // that only change settings never appear as the current line.
  struct Row {
    uint16_t line;
    uint8_t flags;
    const char* rowA;
    const char* rowC;
  } rows[] = {
      {3, 0x20, "1000.000", ""}, {4, 0x00, "2000.000", ""},       {9, 0x20, "3000.000", "5.000"},
      {11, 0x10, "", ""},        {12, 0x20, "4000.000", "5.000"},
  };
  int rises = 0;
  uint8_t before = 0;
  // Each pass polls the current line and then skips it. At 1000 s a line lasts 50 s of real time,
  // so the skips, not the clock, move the run on.
  for (const Row& row : rows) {
    Bytes status = poll();
    ASSERT_EQ(status.size(), 92u) << row.line;
    EXPECT_EQ(simtest::bigEndian(status, 8, 2), row.line);
    EXPECT_EQ(status[56], row.flags) << row.line;
    EXPECT_EQ(simtest::field(status, 24, 12), row.rowA) << row.line;
    EXPECT_EQ(simtest::field(status, 10, 12), row.rowC) << row.line;
    EXPECT_EQ(rowsEmpty(status), row.flags == 0x10)
        << row.line;  // a programmed pause shows nothing
    if ((status[56] & 0x20) && !(before & 0x20)) ++rises;
    before = status[56];
    line.write(simtest::repeat(0x07, 10));
  }
  EXPECT_EQ(rises, 3);
  // The sweep: fast changing frequency, row A rising; 250 ms are 5 program seconds.
  Bytes first = poll();
  EXPECT_EQ(simtest::bigEndian(first, 8, 2), 13u);
  EXPECT_EQ(first[56], 0x40);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  Bytes later = poll();
  EXPECT_EQ(later[56], 0x40);
  double from = std::stod(simtest::field(first, 24, 12));
  double to = std::stod(simtest::field(later, 24, 12));
  EXPECT_GE(from, 100.0);
  // The sweep gains 100 Hz in 1000 s, so 5 program seconds add about 0.5 Hz, enough to show in a
  // text with three decimals.
  EXPECT_GT(to, from);
  EXPECT_LT(to, 200.0);
  line.write(simtest::repeat(0x07, 10));
  EXPECT_EQ(poll()[56], 0x01);  // skipped past the last line
}

TEST_F(GeneratorTest, StopSequenceThenANewStart) {
  sendProgram("dwell 1000\n100\n200\n");
  line.write({0x0B});
  line.write(simtest::repeat(0x07, 10));
  line.write(simtest::repeat(0x04, 10));  // stopped while paused
  EXPECT_EQ(poll()[56], 0x04);
  line.write(simtest::repeat(0x02, 10));
  Bytes stopped = poll();
  // Stopping also drops the pause: the byte is 0x01, not 0x05.
  EXPECT_EQ(stopped[56], 0x01);
  EXPECT_EQ(simtest::bigEndian(stopped, 4, 4), 0u);
  EXPECT_TRUE(rowsEmpty(stopped));
  line.write({0x0B});
  Bytes again = poll();
  EXPECT_EQ(again[56], 0x00);  // from the first line, not paused, the whole time ahead
  EXPECT_EQ(simtest::bigEndian(again, 8, 2), 2u);
  EXPECT_EQ(simtest::bigEndian(again, 0, 4), 2000u);
  EXPECT_GT(simtest::bigEndian(again, 4, 4), 1000u);
  EXPECT_EQ(simtest::field(again, 24, 12), "100.000");
  EXPECT_TRUE(sim().monitoredRun());
}

TEST_F(GeneratorTest, StatusFormByFirmwareAndMarker) {
  struct Case {
    uint8_t firmwareVersion;
    bool markerInShortReply;
    size_t size;
    uint32_t marker;
  } cases[] = {
      {17, false, 62, 0},
      {17, true, 62, 1382},
      {18, false, 92, 1382},
      {18, true, 92, 1382},
  };
  for (const auto& c : cases) {
    // Starts from the configuration in use, so the fast time scale is kept and only the two fields
    // under test change.
    vornsim::Config config = sim().config();
    config.firmwareVersion = c.firmwareVersion;
    config.markerInShortReply = c.markerInShortReply;
    sim().setConfig(config);
    std::string name =
        std::to_string(c.firmwareVersion) + (c.markerInShortReply ? " with marker" : "");
    EXPECT_EQ(exchange({0x08}, 1), Bytes{0x4C}) << name;
    EXPECT_EQ(exchange({0x05}, 62).at(35), c.firmwareVersion) << name;
    Bytes status = exchange({0x01}, 93, 300);  // one more than the longest form: nothing follows
    ASSERT_EQ(status.size(), c.size) << name;
    // The marker setting matters only to the 62-byte form; the 92-byte form carries 1382 either
    // way.
    EXPECT_EQ(simtest::bigEndian(status, 58, 2), c.marker) << name;
    // No program was started, so the state is stopped. The poll also needed no attention, as 0x05
    // had used it up.
    EXPECT_EQ(status[56], 0x01) << name;
  }
}

TEST_F(GeneratorTest, FlashStoreAndUpdate) {
  // Builds the store command: 0x0E, then the name, padded with zeros to 62 bytes. A name may have
  // 61 characters at most, or the copy would run past the record.
  auto storeName = [](const std::string& name) {
    Bytes record(62, 0);
    record[0] = 0x0E;
    std::copy(name.begin(), name.end(), record.begin() + 1);
    return record;
  };
  // No program block yet: refused.
  EXPECT_EQ(exchange({0x08}, 1), Bytes{0x4C});
  EXPECT_EQ(exchange(storeName("early"), 1), Bytes{0x6B});
  sendProgram("1000\n");
  EXPECT_EQ(exchange({0x08}, 1), Bytes{0x4C});
  // A program block is present by now, so the empty name is the only reason for the refusal.
  EXPECT_EQ(exchange(storeName(""), 1), Bytes{0x6B});
  EXPECT_EQ(exchange({0x08}, 1), Bytes{0x4C});
  EXPECT_EQ(exchange(storeName(std::string(32, 'n')), 1), Bytes{0x4B});
  EXPECT_TRUE(sim().flashFiles().empty());  // visible only after the update
  // The update is answered without a fresh 0x08, although the store before it used up the
  // attention.
  EXPECT_EQ(exchange({0x11}, 1), Bytes{0x4B});
  auto files = sim().flashFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, std::string(32, 'n'));
  // The stored file is the body of the last program block, byte for byte.
  EXPECT_EQ(files[0].program, simtest::text("1000\n"));
  EXPECT_EQ(exchange({0x08}, 1), Bytes{0x4C});
  EXPECT_EQ(simtest::bigEndian(exchange({0x05}, 62), 28, 2), 1u);  // number of files
}

TEST_F(GeneratorTest, DeleteAutorun) {
  for (uint8_t expected : {0x4B, 0x6B}) {  // present and deleted, then absent
    EXPECT_EQ(exchange({0x08}, 1), Bytes{0x4C});
    // A fresh generator has an autorun file, so the first pass deletes it and the second finds
    // nothing to delete.
    EXPECT_EQ(exchange(simtest::repeat(0x0C, 10), 1), Bytes{expected});
    EXPECT_FALSE(sim().autorunPresent());
  }
}

TEST(GeneratorFirmware, FrameCheckedAndAnsweredAfterTheDelay) {
  vornsim::Config config;
  config.firmwareReplyDelayMs = 300;
  SimFixture fixture(config);
  PtyClient line(fixture.sim().linkPath());
  Bytes body(5000);
  // The values repeat every 256 bytes, so the body contains command bytes such as 0x08 and 0x55.
  // They have to be taken as data.
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i);
  for (bool good : {true, false}) {
    line.write({0x08});
    ASSERT_EQ(line.read(1), Bytes{0x4C});
    // The bad frame carries 0 as its CRC, which is wrong only as long as the CRC of this body is
    // not 0 itself.
    line.write(simtest::frame(0x55, body, good ? simtest::crc16(body) : 0u));
    EXPECT_TRUE(line.read(1, 150).empty());  // not before the delay
    // The delay holds for refusals as well as for acceptance. The cast is needed because braces do
    // not allow an int computed at run time to narrow to a byte.
    EXPECT_EQ(line.read(1, 1000), Bytes{uint8_t(good ? 0x4B : 0x6B)});
    // The body is kept even when its CRC was wrong, as with program blocks.
    EXPECT_EQ(fixture.sim().lastFirmwareBody(), body);
  }
  line.write({0x08});
  ASSERT_EQ(line.read(1), Bytes{0x4C});
  line.write(simtest::frame(0x55, {}, 0));  // an empty body has CRC 0
  EXPECT_EQ(line.read(1, 1000), Bytes{0x4B});
}

}  // namespace

// The device link against the simulated generator on a pseudo-terminal: the
// exact bytes each primitive puts on the wire, the records it takes back, and
// every failure the generator can cause (silence, wrong or refused answers,
// short, garbled and slow replies, an adapter pulled and plugged back in).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "device/crc16.h"
#include "device/exchange.h"
#include "pty_fixture.h"
#include "sim/generator.h"
#include "sim_line.h"

namespace {

using testpty::Bytes;
using testpty::msSince;
using vornsim::Fault;
using vornsim::FaultKind;

using simline::WAKE_UP;
using simline::operator+;
constexpr const char* READ_TEXT = "USB: Could not read all bytes";

std::uint32_t bigEndian(const unsigned char* bytes, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value = value << 8 | bytes[i];
  return value;
}

Fault makeFault(FaultKind kind, int command, std::size_t keepBytes = 0, int delayMs = 0,
                unsigned char byte = 0) {
  Fault fault{};
  fault.kind = kind;
  fault.command = command;
  fault.keepBytes = keepBytes;
  fault.delayMs = delayMs;
  fault.byte = byte;
  return fault;
}

// The simulated generator's line, opened so that a test sees only the bytes
// of the exchange under test.
struct WireLine : simline::SimLine {
  using SimLine::SimLine;

  // Opens the record and forgets its wake-up sequence.
  bool open() {
    openPort(device);
    if (device.isOpen != 1 || !sim.waitReceived(WAKE_UP.size(), 2000)) return false;
    const bool woken = sim.received() == WAKE_UP;
    sim.clearReceived();
    return woken;
  }
};

vornsim::Config distinctConfig() {
  // Every multi-byte field with distinct bytes, so that a byte-order slip shows.
  vornsim::Config config;
  config.modelCode = 0x01020304;
  config.firmwareSize = 0x0A0B0C0D;
  config.lastError = 0x0102;
  config.firmwareCrc = 0xBEEF;
  config.serialWord = 0x1234;
  config.freePages = 0x0321;
  config.flashErrors = 7;
  config.usbErrors = 9;
  config.biosVersion = 3;
  config.firmwareVersion = 17;
  config.keypadError = 0xA1B2C3D4;
  for (std::size_t k = 0; k < config.keys.size(); ++k) {
    config.keys[k].signal = static_cast<std::uint16_t>(0x0100 * (k + 1) + k);
    config.keys[k].reference = static_cast<std::uint16_t>(0x8000 + k);
    config.keys[k].ndi = static_cast<std::uint8_t>(0x40 + k);
    config.keys[k].status = static_cast<std::uint8_t>(0x10 + k);
  }
  return config;
}

}  // namespace

TEST(WireOpenPort, SendsTheWakeUpSequenceEveryTime) {
  WireLine line;
  ASSERT_TRUE(line.started) << line.sim.lastError();
  openPort(line.device);
  ASSERT_EQ(line.device.isOpen, 1) << line.device.errorText;
  EXPECT_STREQ(line.device.errorText, "");
  EXPECT_EQ(line.wire(WAKE_UP), WAKE_UP);
  openPort(line.device);  // a reopen wakes the generator again
  EXPECT_EQ(line.wire(WAKE_UP + WAKE_UP), WAKE_UP + WAKE_UP);
}

// The poll exchange as the poller speaks it, on the bare primitives: the
// reply length follows the firmware version, and nothing comes beyond it.
TEST(WireBytes, PollReplyLengthFollowsTheFirmwareVersion) {
  for (const int version : {17, 18}) {
    SCOPED_TRACE(version);
    vornsim::Config config;
    config.firmwareVersion = static_cast<std::uint8_t>(version);
    WireLine line(config);
    ASSERT_TRUE(line.open());
    const std::size_t size = version >= 18 ? 92 : 62;
    const unsigned char poll = 0x01;
    Bytes reply(size);
    ASSERT_EQ(writeBytes(line.device, &poll, 1), LinkResult::Ok);
    ASSERT_EQ(readBytes(line.device, reply.data(), size), LinkResult::Ok) << line.device.errorText;
    if (version >= 18) {
      EXPECT_EQ(bigEndian(&reply[58], 2), 1382u);  // the extended marker
    }
    line.device.readTimeoutMs = 100;
    unsigned char extra = 0;
    EXPECT_EQ(readBytes(line.device, &extra, 1), LinkResult::NoReply);
    EXPECT_STREQ(line.device.errorText, READ_TEXT);
    EXPECT_EQ(line.device.isOpen, 1);
    EXPECT_EQ(line.wire({0x01}), Bytes{0x01});
  }
}

TEST(WireAttention, OpensAClosedRecordAndIsAnswered) {
  WireLine line;
  ASSERT_TRUE(line.started);
  EXPECT_EQ(getAttention(line.device), LinkResult::Ok);
  EXPECT_EQ(line.device.isOpen, 1);
  EXPECT_EQ(line.wire(WAKE_UP + Bytes{0x08}), WAKE_UP + Bytes{0x08});
}

// The file-system update needs no attention and is acknowledged: the plain
// use of waitAck.
TEST(WireWaitAck, TakesTheAcknowledgementByte) {
  WireLine line;
  ASSERT_TRUE(line.open());
  const unsigned char update = 0x11;
  ASSERT_EQ(writeBytes(line.device, &update, 1), LinkResult::Ok);
  unsigned char ack = 0;
  EXPECT_EQ(waitAck(line.device, ack), LinkResult::Ok);
  EXPECT_EQ(ack, ACK_BYTE);
  EXPECT_EQ(line.wire({0x11}), Bytes{0x11});
}

TEST(WireQueryInfo, DecodesTheRecordAndStaysOpen) {
  const vornsim::Config config = distinctConfig();
  WireLine line(config);
  ASSERT_TRUE(line.started);
  DeviceInfo info;
  ASSERT_EQ(queryInfo(line.device, info), LinkResult::Ok) << line.device.errorText;
  EXPECT_EQ(line.device.isOpen, 1);
  const Bytes expected = WAKE_UP + Bytes{0x08, 0x05};
  EXPECT_EQ(line.wire(expected), expected);

  const unsigned char* b = info.bytes;
  EXPECT_EQ(bigEndian(b + 0, 4), config.modelCode);
  EXPECT_EQ(bigEndian(b + 4, 4), 0x19051966u);
  EXPECT_EQ(bigEndian(b + 8, 4), config.firmwareSize);
  EXPECT_EQ(bigEndian(b + 16, 2), config.lastError);
  EXPECT_EQ(bigEndian(b + 20, 2), config.firmwareCrc);
  EXPECT_EQ(bigEndian(b + 26, 2), config.serialWord);
  EXPECT_EQ(bigEndian(b + 28, 2), 0u);  // no files stored yet
  EXPECT_EQ(bigEndian(b + 30, 2), config.freePages);
  EXPECT_EQ(b[32], config.flashErrors);
  EXPECT_EQ(b[33], config.usbErrors);
  EXPECT_EQ(b[34], config.biosVersion);
  EXPECT_EQ(info.firmwareVersion(), 17);
}

TEST(WireQueryKeypad, SendsStopByteFirstDecodesAndCloses) {
  const vornsim::Config config = distinctConfig();
  WireLine line(config);
  ASSERT_TRUE(line.started);
  KeypadStatus status;
  ASSERT_EQ(queryKeypad(line.device, status), LinkResult::Ok) << line.device.errorText;
  EXPECT_EQ(line.device.isOpen, 0);
  const Bytes expected = WAKE_UP + Bytes{0x02, 0x08, 0x0F};
  EXPECT_EQ(line.wire(expected), expected);

  EXPECT_EQ(bigEndian(status.bytes, 4), config.keypadError);
  for (std::size_t k = 0; k < 16; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(bigEndian(status.bytes + 4 + 2 * k, 2), config.keys[k].signal);
    EXPECT_EQ(bigEndian(status.bytes + 36 + 2 * k, 2), config.keys[k].reference);
    EXPECT_EQ(status.bytes[68 + k], config.keys[k].ndi);
    EXPECT_EQ(status.bytes[84 + k], config.keys[k].status);
  }
}

// The header is spelt out byte by byte; the generator checks length and CRC
// with its own code and acknowledges only a sound block.
TEST(WireProgramBlock, HeaderPayloadAndAcknowledgement) {
  Bytes thousand(1000);
  for (std::size_t i = 0; i < thousand.size(); ++i)
    thousand[i] = static_cast<unsigned char>(i * 7 + 3);
  const std::uint16_t crc = crc16(thousand.data(), thousand.size());
  struct Case {
    const char* name;
    Bytes payload;
    Bytes header;
  };
  const Case cases[] = {
      {"check string",
       {'1', '2', '3', '4', '5', '6', '7', '8', '9'},
       {0x0D, 0x09, 0x00, 0x00, 0x00, 0xC3, 0x31, 0x00, 0x00}},
      {"thousand bytes",
       thousand,
       {0x0D, 0xE8, 0x03, 0x00, 0x00, static_cast<unsigned char>(crc & 0xFF),
        static_cast<unsigned char>(crc >> 8), 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WireLine line;
    ASSERT_TRUE(line.open());
    Bytes block = Bytes(9, 0xEE) + c.payload;
    EXPECT_EQ(
        sendProgramBlock(line.device, block.data(), static_cast<std::uint32_t>(c.payload.size())),
        LinkResult::Ok)
        << line.device.errorText;
    const Bytes expected = Bytes{0x08} + c.header + c.payload;
    EXPECT_EQ(line.wire(expected), expected);
    EXPECT_EQ(line.sim.lastProgramBlockPayload(), c.payload);
    EXPECT_EQ(line.device.isOpen, 1);
  }
}

// Each row is one fault of the generator's and what the caller must see.
TEST(WireProgramBlock, FailureTable) {
  const Bytes payload = {'1', '0', '0', '0', '\n'};
  const std::uint16_t crc = crc16(payload.data(), payload.size());
  const unsigned char crcLow = static_cast<unsigned char>(crc & 0xFF);
  const unsigned char crcHigh = static_cast<unsigned char>(crc >> 8);
  const Bytes block = Bytes{0x0D, 0x05, 0x00, 0x00, 0x00, crcLow, crcHigh, 0x00, 0x00} + payload;
  struct Case {
    const char* name;
    Fault fault;
    LinkResult result;
    const char* text;
    bool blockSent;  // the block follows the attention byte on the wire
    long minMs;      // waits the exchange must have spent
    bool lineGone;
  };
  constexpr int BOUND = 75;  // per-read bound: forty of them stay short
  const Case cases[] = {
      {"refused", makeFault(FaultKind::Refuse, 0x0D), LinkResult::Refused, "before", true, 0,
       false},
      {"garbled acknowledgement", makeFault(FaultKind::GarbledReply, 0x0D, 0, 0, 0x4D),
       LinkResult::BadReply, "before", true, 0, false},
      {"no acknowledgement", makeFault(FaultKind::Silence, 0x0D), LinkResult::BadReply, READ_TEXT,
       true, 40 * BOUND, false},
      // The reads before the byte came were short, and each one said so.
      {"slow acknowledgement", makeFault(FaultKind::SlowReply, 0x0D, 0, 6 * BOUND), LinkResult::Ok,
       READ_TEXT, true, 6 * BOUND, false},
      {"wrong attention byte", makeFault(FaultKind::WrongAttention, 0x08, 0, 0, 0x4B),
       LinkResult::NoAttention, "before", false, 0, false},
      {"silent attention", makeFault(FaultKind::Silence, 0x08), LinkResult::NoAttention, READ_TEXT,
       false, BOUND, false},
      {"unplugged before the acknowledgement", makeFault(FaultKind::Unplug, 0x0D),
       LinkResult::BadReply, READ_TEXT, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WireLine line;
    ASSERT_TRUE(line.open());
    line.device.readTimeoutMs = BOUND;
    line.sim.addFault(c.fault);
    setErrorText(line.device, "before");
    Bytes buffer = Bytes(9, 0) + payload;
    const auto start = testpty::Clock::now();
    EXPECT_EQ(
        sendProgramBlock(line.device, buffer.data(), static_cast<std::uint32_t>(payload.size())),
        c.result);
    const long elapsed = msSince(start);
    EXPECT_STREQ(line.device.errorText, c.text);
    EXPECT_EQ(line.device.isOpen, 1);  // closing is the caller's choice
    EXPECT_EQ(line.device.lineGone, c.lineGone ? 1 : 0);
    EXPECT_GE(elapsed, c.minMs);
    // An unplugged line or a silent one ends without using up the other waits.
    if (c.lineGone) {
      EXPECT_LT(elapsed, 1000);
    }
    const Bytes expected = c.blockSent ? Bytes{0x08} + block : Bytes{0x08};
    EXPECT_EQ(line.wire(expected), expected);
  }
}

// A full line that hangs up under a large block: the write fails at once.
TEST(WireProgramBlock, UnpluggedDuringTheBlockIsAWriteFailure) {
  WireLine line;
  ASSERT_TRUE(line.open());
  line.sim.addFault(makeFault(FaultKind::Unplug, 0x08, 1));  // answers, then the line drops
  Bytes buffer(9 + (1 << 20), 0x31);
  const auto start = testpty::Clock::now();
  EXPECT_EQ(sendProgramBlock(line.device, buffer.data(), 1 << 20), LinkResult::WriteFailed);
  EXPECT_LT(msSince(start), 1000);
  EXPECT_STREQ(line.device.errorText, "Error writing USB");
  EXPECT_EQ(line.device.lineGone, 1);
  EXPECT_EQ(line.device.isOpen, 1);
}

// The two queries from a closed record, each row one fault. Every failure
// closes the record after its pause; the bytes on the wire stop where the
// exchange gave up.
TEST(WireQueries, FailureTable) {
  enum Query { INFO, KEYPAD };
  struct Case {
    const char* name;
    Query query;
    Fault fault;
    LinkResult result;
    const char* text;
    Bytes sent;  // after the wake-up sequence
    long minMs;
  };
  constexpr int BOUND = 150;
  const Bytes info = {0x08, 0x05};
  const Bytes keypad = {0x02, 0x08, 0x0F};
  const Case cases[] = {
      {"info: silent attention",
       INFO,
       makeFault(FaultKind::Silence, 0x08),
       LinkResult::NoAttention,
       "Cannot get attention",
       {0x08},
       BOUND + 100},
      {"info: wrong attention byte",
       INFO,
       makeFault(FaultKind::WrongAttention, 0x08, 0, 0, 0x6B),
       LinkResult::NoAttention,
       "Cannot get attention",
       {0x08},
       100},
      {"info: silent record", INFO, makeFault(FaultKind::Silence, 0x05), LinkResult::NoReply,
       READ_TEXT, info, BOUND + 200},
      {"info: short record", INFO, makeFault(FaultKind::ShortReply, 0x05, 61), LinkResult::NoReply,
       READ_TEXT, info, BOUND + 200},
      {"info: record in slow halves", INFO, makeFault(FaultKind::SlowReply, 0x05, 0, BOUND / 2),
       LinkResult::Ok, "", info, BOUND},
      {"keypad: silent attention",
       KEYPAD,
       makeFault(FaultKind::Silence, 0x08),
       LinkResult::NoAttention,
       "Cannot get attention",
       {0x02, 0x08},
       BOUND + 100},
      {"keypad: short record", KEYPAD, makeFault(FaultKind::ShortReply, 0x0F, 40),
       LinkResult::NoReply, READ_TEXT, keypad, BOUND + 200},
      {"keypad: record in slow halves", KEYPAD, makeFault(FaultKind::SlowReply, 0x0F, 0, BOUND / 2),
       LinkResult::Ok, "", keypad, BOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WireLine line;
    ASSERT_TRUE(line.started);
    line.device.readTimeoutMs = BOUND;
    line.sim.addFault(c.fault);
    const auto start = testpty::Clock::now();
    LinkResult result = LinkResult::Ok;
    Bytes record;
    if (c.query == INFO) {
      DeviceInfo got;
      result = queryInfo(line.device, got);
      record.assign(got.bytes, got.bytes + DEVICE_INFO_SIZE);
    } else {
      KeypadStatus got;
      got.bytes[0] = 0x99;
      result = queryKeypad(line.device, got);
      record.assign(got.bytes, got.bytes + KEYPAD_STATUS_SIZE);
    }
    const long elapsed = msSince(start);
    EXPECT_EQ(result, c.result);
    EXPECT_STREQ(line.device.errorText, c.text);
    EXPECT_GE(elapsed, c.minMs);
    // Only a successful information query leaves the record open.
    EXPECT_EQ(line.device.isOpen, c.query == INFO && c.result == LinkResult::Ok ? 1 : 0);
    EXPECT_EQ(line.wire(WAKE_UP + c.sent), WAKE_UP + c.sent);

    // The record: as the generator sent it when the reply came whole; the
    // key pad record is cleared once its command is out, and left alone when
    // the exchange failed before that.
    if (c.result == LinkResult::Ok) {
      Bytes sound;
      line.sim.clearFaults();
      if (c.query == INFO) {
        DeviceInfo reference;
        ASSERT_EQ(queryInfo(line.device, reference), LinkResult::Ok);
        sound.assign(reference.bytes, reference.bytes + DEVICE_INFO_SIZE);
      } else {
        KeypadStatus reference;
        ASSERT_EQ(queryKeypad(line.device, reference), LinkResult::Ok);
        sound.assign(reference.bytes, reference.bytes + KEYPAD_STATUS_SIZE);
      }
      EXPECT_EQ(record, sound);
    } else if (c.query == KEYPAD) {
      Bytes untouched(KEYPAD_STATUS_SIZE, 0);
      if (c.sent != keypad) untouched[0] = 0x99;
      EXPECT_EQ(record, untouched);
    }
  }
}

// Pulling the adapter in the middle of a reply fails the read at once, even
// with a long bound; the node is gone until it is plugged back in, and then
// the next query finds it again.
TEST(WireUnplug, MidReplyThenReplug) {
  WireLine line;
  ASSERT_TRUE(line.started);
  line.device.readTimeoutMs = 3000;
  line.sim.addFault(makeFault(FaultKind::Unplug, 0x05, 20));
  DeviceInfo info;
  auto start = testpty::Clock::now();
  EXPECT_EQ(queryInfo(line.device, info), LinkResult::NoReply);
  EXPECT_LT(msSince(start), 1500);  // the 200 ms pause, no read bound
  EXPECT_STREQ(line.device.errorText, READ_TEXT);
  EXPECT_EQ(line.device.lineGone, 1);
  EXPECT_EQ(line.device.isOpen, 0);

  // Unplugged: both tries to open fail, half a second apart.
  start = testpty::Clock::now();
  EXPECT_EQ(queryInfo(line.device, info), LinkResult::NoDevice);
  EXPECT_GE(msSince(start), 500);
  EXPECT_STREQ(line.device.errorText, "Cannot open device file");

  ASSERT_TRUE(line.sim.replug()) << line.sim.lastError();
  line.sim.clearReceived();
  line.device.readTimeoutMs = 300;
  ASSERT_EQ(queryInfo(line.device, info), LinkResult::Ok) << line.device.errorText;
  EXPECT_EQ(line.device.lineGone, 0);
  EXPECT_EQ(info.firmwareVersion(), 18);
  const Bytes expected = WAKE_UP + Bytes{0x08, 0x05};
  EXPECT_EQ(line.wire(expected), expected);
}

// A record that comes after its query gave up on it is not read as the
// answer to the next attention byte: the next query gets its own record.
TEST(WireLate, LateRecordIsNotTakenForTheNextAnswer) {
  WireLine line;
  ASSERT_TRUE(line.started);
  line.sim.addFault(makeFault(FaultKind::SlowReply, 0x05, 0, line.device.readTimeoutMs + 200));
  DeviceInfo info;
  EXPECT_EQ(queryInfo(line.device, info), LinkResult::NoReply);
  EXPECT_STREQ(line.device.errorText, READ_TEXT);
  line.sim.waitIdle(50, 2000);
  std::this_thread::sleep_for(std::chrono::milliseconds(line.device.readTimeoutMs + 300));
  ASSERT_EQ(queryInfo(line.device, info), LinkResult::Ok) << line.device.errorText;
  EXPECT_EQ(info.firmwareVersion(), 18);
}

// An adapter pulled between two exchanges: the write into the dead line
// fails, and a fresh openPort after the replug wakes the new line.
TEST(WireUnplug, BetweenExchangesThenReplug) {
  WireLine line;
  ASSERT_TRUE(line.open());
  line.sim.unplug();
  EXPECT_EQ(getAttention(line.device), LinkResult::NoAttention);
  EXPECT_STREQ(line.device.errorText, "Error writing USB");
  EXPECT_EQ(line.device.lineGone, 1);

  openPort(line.device);
  EXPECT_EQ(line.device.isOpen, 0);
  EXPECT_STREQ(line.device.errorText, "Cannot open device file");

  ASSERT_TRUE(line.sim.replug()) << line.sim.lastError();
  line.sim.clearReceived();
  EXPECT_EQ(getAttention(line.device), LinkResult::Ok);
  EXPECT_EQ(line.wire(WAKE_UP + Bytes{0x08}), WAKE_UP + Bytes{0x08});
}

// The byte exchange against a scripted peer on the master side of a
// pseudo-terminal: bytes on the wire, result codes, texts, time bounds and
// the behaviour of an unplugged adapter.
#include "device/exchange.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "../time_bounds.h"
#include "device/crc16.h"
#include "pty_fixture.h"

namespace {

using testpty::Bytes;
using testpty::msSince;

// The tests run the device functions on a pseudo-terminal's slave side while a Peer lambda reads
// and answers on the master side. The fixture links the slave under an adapter's name in a device
// folder, which is how opening the record finds it. Tests that call open() have already taken
// these five bytes off the line, while those that start from a closed record see them ahead of the
// first command. What a peer collects is shared with the test body, so it is looked at only after
// join().
const Bytes WAKE_UP = {0x00, 0x15, 0x16, 0x17, 0x18};

// The byte at index i holds i + 1, so a lost, doubled or shifted byte shows up in a plain
// comparison.
Bytes infoReply() {
  Bytes reply(INFO_REPLY_SIZE);
  std::iota(reply.begin(), reply.end(), 1);
  return reply;
}

class Exchange : public ::testing::Test {
 protected:
  // The order matters: initDevice fills in the default bounds, so the shorter read bound has to be
  // set after it. The link lets openPort find the slave side as if it were a plugged-in adapter.
  void SetUp() override {
    initDevice(device);
    // Short enough to keep the silent cases quick, long enough for a peer
    // thread on a busy machine to answer in time.
    device.readTimeoutMs = 250;
    folder.link("tty.usbserial-QZ1234", pty.slavePath());
  }
  // Several tests end with the record still open, some on purpose, so closing happens here rather
  // than in each of them.
  void TearDown() override { closePort(device); }

  // Opens the record and takes the wake-up sequence off the line.
  void open() {
    openPort(device);
    ASSERT_EQ(device.isOpen, 1) << device.errorText;
    ASSERT_EQ(pty.read(WAKE_UP.size()), WAKE_UP);
  }

  testpty::DeviceFolder folder;
  testpty::Pty pty;
  serDevice device;
};

}  // namespace

TEST_F(Exchange, ClosedRecordSendsAndReadsNothing) {
  // A record that is closed but still names a live descriptor must not use it.
  device.fd = pty.slave();
  device.isOpen = 0;
  const unsigned char bytes[] = {0x01, 0x02};
  // Ok from a closed record means only that nothing failed; no byte has been sent.
  EXPECT_EQ(writeBytes(device, bytes, sizeof bytes), LinkResult::Ok);
  pty.write({0x55});
  // With 0x55 waiting on the line, a read that did take place would overwrite the 0xAA.
  unsigned char buffer[1] = {0xAA};
  EXPECT_EQ(readBytes(device, buffer, 1), LinkResult::Ok);
  EXPECT_EQ(buffer[0], 0xAA);
  std::vector<unsigned char> block(9 + 10, 0x77);
  EXPECT_EQ(sendProgramBlock(device, block.data(), 10), LinkResult::Ok);
  EXPECT_EQ(block[0], 0x77);  // not even the header is written
  EXPECT_EQ(pty.drain(50), Bytes{});
  // The descriptor belongs to pty, so the record lets go of it before TearDown hands the record to
  // closePort.
  device.fd = -1;
}

TEST_F(Exchange, ReadPutsPiecesTogetherAndBoundIsPerByte) {
  open();
  const Bytes reply = infoReply();
  // Pieces 100 ms apart: more than the 250 ms bound in all, less between bytes.
  testpty::Peer peer([&] {
    // The 62 bytes go out as 20, 20, 20 and 2, each after a pause, so the whole reply takes at
    // least 400 ms. A bound on the total would fail at 250 ms; a bound that restarts with arriving
    // bytes does not.
    for (std::size_t at = 0; at < reply.size(); at += 20) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      pty.write(Bytes(reply.begin() + static_cast<long>(at),
                      reply.begin() + static_cast<long>(std::min(at + 20, reply.size()))));
    }
  });
  Bytes got(reply.size());
  EXPECT_EQ(readBytes(device, got.data(), got.size()), LinkResult::Ok);
  EXPECT_EQ(got, reply);
  EXPECT_STREQ(device.errorText, "");
}

TEST_F(Exchange, SilentPeerEndsReadAfterTheBoundWithoutSpinning) {
  open();
  device.readTimeoutMs = 300;
  unsigned char buffer[4];
  // CPU time is taken next to wall time because a loop that polled without sleeping would meet the
  // time bound too, but would burn close to 300 ms of CPU.
  const double cpuBefore = testpty::threadCpuMs();
  const auto start = testpty::Clock::now();
  EXPECT_EQ(readBytes(device, buffer, sizeof buffer), LinkResult::NoReply);
  const long elapsed = msSince(start);
  EXPECT_GE(elapsed, 300);
  EXPECT_LT(elapsed, timebound::ms(1000));
  EXPECT_LT(testpty::threadCpuMs() - cpuBefore, timebound::cpuMs(30.0));
  EXPECT_STREQ(device.errorText, "USB: Could not read all bytes");
  // Silence is not a lost line: lineGone stays clear and the record stays open for another try.
  EXPECT_EQ(device.lineGone, 0);
  EXPECT_EQ(device.isOpen, 1);
}

TEST_F(Exchange, GetAttention) {
  struct Case {
    int reply;  // -1: no reply
    LinkResult result;
    const char* text;
  };
  // The text column shows who writes the message: a read that times out sets it, while a byte that
  // arrives but is wrong changes only the result code.
  const Case cases[] = {
      {0x4C, LinkResult::Ok, "before"},
      {0x4B, LinkResult::NoAttention, "before"},  // another byte leaves the text alone
      {-1, LinkResult::NoAttention, "USB: Could not read all bytes"},
  };
  open();
  for (const Case& c : cases) {
    // The text outlives a call, so it is reset for each row; otherwise a message from an earlier
    // row could pass for this one's.
    setErrorText(device, "before");
    testpty::Peer peer([&] {
      if (pty.read(1) == Bytes{ATTENTION_BYTE} && c.reply >= 0)
        pty.write({static_cast<unsigned char>(c.reply)});
    });
    EXPECT_EQ(getAttention(device), c.result) << c.reply;
    EXPECT_STREQ(device.errorText, c.text) << c.reply;
    // The peer has to be finished before the next row starts another one reading from the same
    // pty.
    peer.join();
  }
  EXPECT_EQ(pty.drain(50), Bytes{});
}

// The line keeps the minimum count and inter-byte timer it was found with.
// Whatever they are, a reply is taken as soon as it has arrived, however
// short, and a reply cut short still ends after the silence bound.
TEST_F(Exchange, RepliesShorterThanTheLinesMinimumCountArriveAtOnce) {
  struct Case {
    int vmin;
    int vtime;
  };
  // VMIN 5 and 100 ask for more than the one-byte attention reply, so a plain blocking read would
  // hold it back. With 0 and 0 a read returns at once with nothing, which must not count as the
  // end of the reply. VTIME 3 is 300 ms between bytes, the very time the attention check below has
  // to beat.
  const Case cases[] = {{1, 0}, {0, 0}, {5, 0}, {100, 0}, {5, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "VMIN " << c.vmin << ", VTIME " << c.vtime);
    termios settings{};
    ASSERT_EQ(tcgetattr(pty.slave(), &settings), 0);
    settings.c_cc[VMIN] = static_cast<cc_t>(c.vmin);
    settings.c_cc[VTIME] = static_cast<cc_t>(c.vtime);
    // The settings go in before open(), because the point is that opening leaves them as they are.
    ASSERT_EQ(tcsetattr(pty.slave(), TCSANOW, &settings), 0);
    open();
    device.readTimeoutMs = 400;
    const Bytes reply = infoReply();
    testpty::Peer peer([&] {
      // On an unexpected byte the peer stops answering, so the device side runs into its own bound
      // and the test fails instead of hanging.
      if (pty.read(1) != Bytes{ATTENTION_BYTE}) return;
      pty.write({ATTENTION_REPLY});
      if (pty.read(1) != Bytes{0x05}) return;
      pty.write(Bytes(reply.begin(), reply.begin() + 3));  // and no more
    });
    auto start = testpty::Clock::now();
    EXPECT_EQ(getAttention(device), LinkResult::Ok);
    EXPECT_LT(msSince(start), 300);
    const unsigned char query = 0x05;
    ASSERT_EQ(writeBytes(device, &query, 1), LinkResult::Ok);
    Bytes got(reply.size());
    start = testpty::Clock::now();
    // Three of the 62 bytes come and then silence, so the result is NoReply, but no sooner than
    // 400 ms after the call.
    EXPECT_EQ(readBytes(device, got.data(), got.size()), LinkResult::NoReply);
    const long elapsed = msSince(start);
    EXPECT_GE(elapsed, 400);
    EXPECT_LT(elapsed, timebound::ms(1500));
    // A failed read still leaves the bytes that did arrive at the front of the buffer.
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 3), Bytes(reply.begin(), reply.begin() + 3));
    peer.join();
  }
}

TEST_F(Exchange, GetAttentionOpensAClosedRecord) {
  testpty::Peer peer([&] {
    // Nothing called open() here, so the five wake-up bytes come from getAttention itself and
    // stand directly before the attention byte.
    if (pty.read(6) == Bytes{0x00, 0x15, 0x16, 0x17, 0x18, ATTENTION_BYTE}) pty.write({0x4C});
  });
  EXPECT_EQ(getAttention(device), LinkResult::Ok);
  EXPECT_EQ(device.isOpen, 1);
}

TEST_F(Exchange, ProgramBlockOfThousandBytes) {
  open();
  // The caller leaves nine bytes free in front of the payload; sendProgramBlock writes its header
  // there, so the size it is given counts the payload alone.
  std::vector<unsigned char> block(9 + 1000);
  for (std::size_t i = 9; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 13);
  // The payload is copied before the call, so the comparison does not depend on what the call does
  // to the block.
  const Bytes payload(block.begin() + 9, block.end());
  const std::uint16_t crc = crc16(payload.data(), payload.size());
  Bytes received;
  testpty::Peer peer([&] {
    if (pty.read(1) != Bytes{ATTENTION_BYTE}) return;
    pty.write({ATTENTION_REPLY});
    received = pty.read(1009);
    pty.write({ACK_BYTE});
  });
  EXPECT_EQ(sendProgramBlock(device, block.data(), 1000), LinkResult::Ok);
  peer.join();
  ASSERT_EQ(received.size(), 1009u);
  // The length follows 0x0D as four bytes, low byte first: 1000 is 0x03E8, hence E8 03 00 00. The
  // CRC covers the payload only and also goes low byte first, followed by two zero bytes.
  const Bytes header = {0x0D,
                        0xE8,
                        0x03,
                        0x00,
                        0x00,
                        static_cast<unsigned char>(crc & 0xFF),
                        static_cast<unsigned char>(crc >> 8),
                        0x00,
                        0x00};
  EXPECT_EQ(Bytes(received.begin(), received.begin() + 9), header);
  EXPECT_EQ(Bytes(received.begin() + 9, received.end()), payload);
  EXPECT_EQ(pty.drain(50), Bytes{});
}

TEST_F(Exchange, ProgramBlockResultCodes) {
  struct Case {
    int attention;  // reply to 0x08; -1 none
    int ack;        // reply to the block; -1 none
    LinkResult result;
    const char* text;
  };
  // The same byte means different things at the two steps. 0x4C is good as an attention reply but
  // a BadReply as an acknowledgement, and 0x6B is Refused only after the block. A missing
  // acknowledgement also ends as BadReply, so only the text tells it from a wrong byte.
  const Case cases[] = {
      {0x4C, 0x4B, LinkResult::Ok, "before"},
      {0x4C, 0x6B, LinkResult::Refused, "before"},
      {0x4C, 0x00, LinkResult::BadReply, "before"},
      {0x4C, 0x4C, LinkResult::BadReply, "before"},
      {0x4C, -1, LinkResult::BadReply, "USB: Could not read all bytes"},
      {0x6B, -1, LinkResult::NoAttention, "before"},
      {-1, -1, LinkResult::NoAttention, "USB: Could not read all bytes"},
  };
  // The row without an acknowledgement waits out forty reads, so this bound makes it last about 4
  // seconds.
  device.readTimeoutMs = 100;
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attention " << c.attention << ", ack " << c.ack);
    std::vector<unsigned char> block(9 + 4, 0x31);
    Bytes received;
    testpty::Peer peer([&] {
      if (pty.read(1) != Bytes{ATTENTION_BYTE}) return;
      if (c.attention >= 0) pty.write({static_cast<unsigned char>(c.attention)});
      // The 300 ms limit lets the peer finish in the rows where the attention fails and no block
      // follows; received then stays empty.
      received = pty.read(13, 300);
      if (c.ack >= 0) pty.write({static_cast<unsigned char>(c.ack)});
    });
    setErrorText(device, "before");
    const auto start = testpty::Clock::now();
    EXPECT_EQ(sendProgramBlock(device, block.data(), 4), c.result);
    const long elapsed = msSince(start);
    peer.join();
    EXPECT_STREQ(device.errorText, c.text);
    EXPECT_EQ(device.isOpen, 1);
    // The block goes out only after a good attention reply.
    EXPECT_EQ(received.size(), c.attention == 0x4C ? 13u : 0u);
    // No acknowledgement: forty reads of the bound each.
    if (c.attention == 0x4C && c.ack < 0) {
      EXPECT_GE(elapsed, 40 * 100);
    }
    // Leftover bytes would otherwise be read by the next row's peer as its attention byte.
    pty.drain(20);
  }
}

TEST_F(Exchange, OneMegabyteBlockGetsThroughWhole) {
  open();
  constexpr std::uint32_t size = 1 << 20;
  std::vector<unsigned char> block(9 + size);
  // Mixing in i >> 9 keeps the pattern from repeating every 256 bytes, so a lost or swapped piece
  // of the block changes the CRC.
  for (std::size_t i = 9; i < block.size(); ++i)
    block[i] = static_cast<unsigned char>(i ^ (i >> 9));
  const std::uint16_t crc = crc16(block.data() + 9, size);
  Bytes received;
  testpty::Peer peer([&] {
    if (pty.read(1) != Bytes{ATTENTION_BYTE}) return;
    pty.write({ATTENTION_REPLY});
    received = pty.read(9 + size, 10000);
    pty.write({ACK_BYTE});
  });
  EXPECT_EQ(sendProgramBlock(device, block.data(), size), LinkResult::Ok);
  peer.join();
  ASSERT_EQ(received.size(), 9u + size);
  // 1 << 20 is 0x00100000, so its length bytes are 00 00 10 00, which also exercises the third
  // byte of the field.
  EXPECT_EQ(Bytes(received.begin(), received.begin() + 5), (Bytes{0x0D, 0x00, 0x00, 0x10, 0x00}));
  EXPECT_EQ(crc16(received.data() + 9, size), crc);
}

TEST_F(Exchange, BlockThatTheLineStopsTakingFailsAfterTheWriteBound) {
  open();
  device.writeTimeoutMs = 200;
  // A megabyte is far more than the terminal buffers, so the write stalls once the peer stops
  // reading and the 200 ms bound comes into play.
  constexpr std::uint32_t size = 1 << 20;
  std::vector<unsigned char> block(9 + size, 0x20);
  testpty::Peer peer([&] {
    if (pty.read(1) == Bytes{ATTENTION_BYTE}) pty.write({ATTENTION_REPLY});
  });  // and then reads nothing more
  const auto start = testpty::Clock::now();
  EXPECT_EQ(sendProgramBlock(device, block.data(), size), LinkResult::WriteFailed);
  EXPECT_LT(msSince(start), timebound::ms(3000));
  EXPECT_STREQ(device.errorText, "Error writing USB");
  // A stalled line is still there: the write fails, but lineGone stays clear, unlike after an
  // unplug.
  EXPECT_EQ(device.lineGone, 0);
  EXPECT_EQ(device.isOpen, 1);
}

TEST_F(Exchange, UnpluggedAdapterFailsAtOnceWithoutSpinning) {
  open();
  // The long bounds make waiting visible: one full wait of 2000 or 5000 ms would break the 500 ms
  // limit checked below.
  device.readTimeoutMs = 2000;
  pty.unplug();
  const double cpuBefore = testpty::threadCpuMs();
  const auto start = testpty::Clock::now();

  unsigned char byte = 0;
  EXPECT_EQ(waitAck(device, byte, 5000), LinkResult::NoReply);  // forty reads, none of them waits
  EXPECT_STREQ(device.errorText, "USB: Could not read all bytes");
  EXPECT_EQ(device.lineGone, 1);

  // The read has just left its own message, so the text is cleared to show that the write sets one
  // as well.
  setErrorText(device, "");
  EXPECT_EQ(writeBytes(device, &ATTENTION_BYTE, 1), LinkResult::WriteFailed);
  EXPECT_STREQ(device.errorText, "Error writing USB");
  EXPECT_EQ(device.lineGone, 1);

  EXPECT_LT(msSince(start), 500);
  EXPECT_LT(testpty::threadCpuMs() - cpuBefore, timebound::cpuMs(50.0));
  EXPECT_EQ(device.isOpen, 1);  // the failures leave closing to the caller
}

TEST_F(Exchange, WaitAckBoundOverridesTheRecordForThatCall) {
  open();
  device.readTimeoutMs = 2000;
  testpty::Peer peer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    pty.write({ACK_BYTE});
  });
  unsigned char byte = 0;
  const auto start = testpty::Clock::now();
  // Reads of 20 ms each: the byte arrives during a later read than the first.
  EXPECT_EQ(waitAck(device, byte, 20), LinkResult::Ok);
  EXPECT_EQ(byte, ACK_BYTE);
  EXPECT_LT(msSince(start), 1000);
  // The shorter bound lasts for that call only, and later reads use the record's own value again.
  EXPECT_EQ(device.readTimeoutMs, 2000);
}

TEST_F(Exchange, QueryInfoKeepsTheRecordOpen) {
  const Bytes reply = infoReply();
  Bytes received;
  testpty::Peer peer([&] {
    received = pty.read(5 + 1);
    pty.write({ATTENTION_REPLY});
    // The command is read separately because it is sent only after the attention reply; it is then
    // appended so that the whole conversation can be compared at once.
    Bytes command = pty.read(1);
    received.insert(received.end(), command.begin(), command.end());
    pty.write(reply);
  });
  DeviceInfo info;
  EXPECT_EQ(queryInfo(device, info), LinkResult::Ok);
  peer.join();
  EXPECT_EQ(received, (Bytes{0x00, 0x15, 0x16, 0x17, 0x18, 0x08, 0x05}));
  // Only the first DEVICE_INFO_SIZE bytes of the reply are kept in the record.
  EXPECT_EQ(Bytes(info.bytes, info.bytes + DEVICE_INFO_SIZE),
            Bytes(reply.begin(), reply.begin() + DEVICE_INFO_SIZE));
  // Since index i holds i + 1, the value 36 means the version is taken from index 35.
  EXPECT_EQ(info.firmwareVersion(), 36);
  EXPECT_EQ(device.isOpen, 1);
}

TEST_F(Exchange, QueryInfoFailures) {
  struct Case {
    const char* name;
    bool attached;
    int attention;         // -1: none
    std::size_t replyLen;  // bytes of the 62 sent
    LinkResult result;
    const char* text;
    long minMs;  // the pauses before giving up
  };
  // A wrong attention byte comes at once, so only the 100 ms pause counts. The short reply first
  // waits out the 250 ms read bound and then pauses for 200 ms. The attention row also shows that
  // queryInfo puts its own text in place, where getAttention would leave the old one.
  const Case cases[] = {
      {"no adapter", false, -1, 0, LinkResult::NoDevice, "Cannot open device file", 500},
      {"wrong attention", true, 0x4B, 0, LinkResult::NoAttention, "Cannot get attention", 100},
      {"short reply", true, 0x4C, 30, LinkResult::NoReply, "USB: Could not read all bytes",
       200 + 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.attached) folder.remove("tty.usbserial-QZ1234");
    testpty::Peer peer([&] {
      // Without an adapter nothing reaches the line, so the peer leaves at once instead of waiting
      // for six bytes.
      if (!c.attached || pty.read(6).size() != 6) return;
      if (c.attention >= 0) pty.write({static_cast<unsigned char>(c.attention)});
      if (c.replyLen > 0 && pty.read(1) == Bytes{0x05}) {
        const Bytes reply = infoReply();
        pty.write(Bytes(reply.begin(), reply.begin() + static_cast<long>(c.replyLen)));
      }
    });
    DeviceInfo info;
    const auto start = testpty::Clock::now();
    EXPECT_EQ(queryInfo(device, info), c.result);
    EXPECT_GE(msSince(start), c.minMs);
    peer.join();
    EXPECT_STREQ(device.errorText, c.text);
    // A failed query closes the record, which is why the peer can expect the wake-up sequence
    // again in the next row.
    EXPECT_EQ(device.isOpen, 0);
    pty.drain(20);
    // The link is put back for the rows after the one that removed it.
    folder.link("tty.usbserial-QZ1234", pty.slavePath());
  }
}

TEST_F(Exchange, QueryKeypadClosesTheRecord) {
  Bytes reply(KEYPAD_STATUS_SIZE);
  std::iota(reply.begin(), reply.end(), 100);
  Bytes received;
  testpty::Peer peer([&] {
    // Here 0x02 goes out before the attention byte, so seven bytes come before the first reply,
    // against six for queryInfo.
    received = pty.read(5 + 2);
    pty.write({ATTENTION_REPLY});
    Bytes command = pty.read(1);
    received.insert(received.end(), command.begin(), command.end());
    pty.write(reply);
  });
  KeypadStatus status;
  EXPECT_EQ(queryKeypad(device, status), LinkResult::Ok);
  peer.join();
  EXPECT_EQ(received, (Bytes{0x00, 0x15, 0x16, 0x17, 0x18, 0x02, 0x08, 0x0F}));
  EXPECT_EQ(Bytes(status.bytes, status.bytes + KEYPAD_STATUS_SIZE), reply);
  // Unlike queryInfo, this query closes the record on success too, so a further exchange has to
  // open it again.
  EXPECT_EQ(device.isOpen, 0);
}

TEST_F(Exchange, QueryKeypadShortReplyLeavesRecordZero) {
  testpty::Peer peer([&] {
    if (pty.read(7).size() != 7) return;
    pty.write({ATTENTION_REPLY});
    if (pty.read(1) == Bytes{0x0F}) pty.write(Bytes(40, 0xEE));
  });
  KeypadStatus status;
  // The fill differs from both zero and the 0xEE the peer sends, so the zeros checked below can
  // only come from the query. Neither old contents nor the 40 bytes that arrived are left in the
  // record.
  std::memset(status.bytes, 0x99, sizeof status.bytes);
  EXPECT_EQ(queryKeypad(device, status), LinkResult::NoReply);
  peer.join();
  EXPECT_EQ(Bytes(status.bytes, status.bytes + KEYPAD_STATUS_SIZE), Bytes(KEYPAD_STATUS_SIZE, 0));
  EXPECT_STREQ(device.errorText, "USB: Could not read all bytes");
  EXPECT_EQ(device.isOpen, 0);
}

// Run asks for the device information up to ten times before it gives up;
// against a silent generator that must stay within eight seconds with the
// default read bound. Printed, and held to a loose limit only.
TEST_F(Exchange, TenInformationQueriesAgainstSilentGenerator) {
  // SetUp shortened the read bound to 250 ms; initialising again brings the default back, so the
  // measured time is the one a real caller would see.
  initDevice(device);  // default read bound
  const double cpuBefore = testpty::threadCpuMs();
  const auto start = testpty::Clock::now();
  for (int i = 0; i < 10; ++i) {
    DeviceInfo info;
    // No peer runs, so each query opens the record, gets no attention and closes it again. ASSERT
    // stops at the first other outcome, since the total time would then mean nothing.
    ASSERT_EQ(queryInfo(device, info), LinkResult::NoAttention);
    ASSERT_STREQ(device.errorText, "Cannot get attention");
  }
  const long elapsed = msSince(start);
  const double cpu = testpty::threadCpuMs() - cpuBefore;
  std::printf("ten information queries against a silent generator: %ld ms, %.1f ms CPU\n", elapsed,
              cpu);
  EXPECT_LT(elapsed, 12000);
  EXPECT_LT(cpu, timebound::cpuMs(200.0));
}

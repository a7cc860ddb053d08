// Framing of the received stream: the same commands come out whether the
// bytes arrive at once or one by one.
#include "sim/command_parser.h"

#include <gtest/gtest.h>

#include "pty_client.h"

namespace vornsim {
namespace {

using simtest::Bytes;
using Clock = CommandParser::Clock;

// Checks that the parser turns a byte stream into the same commands however the stream is cut up.
// A stream goes through a fresh parser, whole or one byte per call, and the events are reduced to
// their command bytes and compared with a list. The later tests look at unfinished input: half a
// frame, and a run of repeated bytes that stops early. Time is passed in as arguments to feed and
// tick, so nothing sleeps and the pauses are exact.
std::vector<CommandEvent> feedAll(const Bytes& bytes, bool oneByOne) {
  CommandParser parser;
  std::vector<CommandEvent> events;
  auto now = Clock::now();
  if (oneByOne) {
    // Every byte carries the same time, so no pause can end a frame or a run here; only the size
    // of the pieces differs.
    for (uint8_t b : bytes) parser.feed(&b, 1, now, events);
  } else {
    parser.feed(bytes.data(), bytes.size(), now, events);
  }
  return events;
}

// Keeps order and repeats but drops length, CRC and body, which need checks of their own.
Bytes commands(const std::vector<CommandEvent>& events) {
  Bytes out;
  for (const auto& e : events) out.push_back(e.command);
  return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(CommandParser, StreamsInAnyPieces) {
  // The block's payload holds command bytes that must not be taken as commands.
  Bytes payload{0x08, 0x02, 0x01, 0x0D, 0x00};
  // The name is over at index 2, yet the record runs on to 62 bytes. A parser that stopped at the
  // first zero would report the 0x08 at index 40 as a command.
  Bytes storeName(62, 0);
  storeName[0] = 0x0E;
  storeName[1] = 'a';
  storeName[40] = 0x08;  // filler is not a command either
  struct Case {
    const char* name;
    Bytes stream;
    Bytes expected;
  } cases[] = {
      {"wake-up is silent", {0x00, 0x15, 0x16, 0x17, 0x18}, {}},
      {"single-byte commands",
       {0x08, 0x05, 0x01, 0x03, 0x0B, 0x10, 0x11, 0x0F},
       {0x08, 0x05, 0x01, 0x03, 0x0B, 0x10, 0x11, 0x0F}},
      {"stop sequence: each 0x02", simtest::repeat(0x02, 10), simtest::repeat(0x02, 10)},
      {"ten copies make one control", simtest::repeat(0x04, 10), {0x04}},
      {"twenty make two", simtest::repeat(0x07, 20), {0x07, 0x07}},
      {"delete autorun after its ten",
       concat({{0x08}, simtest::repeat(0x0C, 10), {0x01}}),
       {0x08, 0x0C, 0x01}},
      {"program block",
       concat({{0x08}, simtest::frame(0x0D, payload, 0), {0x0B}}),
       {0x08, 0x0D, 0x0B}},
      {"empty firmware frame", concat({simtest::frame(0x55, {}, 0), {0x01}}), {0x55, 0x01}},
      {"store-name record", concat({storeName, {0x11}}), {0x0E, 0x11}},
  };
  for (const auto& c : cases) {
    for (bool oneByOne : {false, true}) {
      auto events = feedAll(c.stream, oneByOne);
      EXPECT_EQ(commands(events), c.expected) << c.name << (oneByOne ? " (byte by byte)" : "");
    }
  }
  // The table sends this payload with 0 in the CRC field and here it is 0x1234. Both cannot be its
  // checksum, yet both give an event: the parser hands the field on and does not judge it.
  auto events = feedAll(concat({simtest::frame(0x0D, payload, 0x1234)}), true);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].length, payload.size());
  EXPECT_EQ(events[0].crcField, 0x1234u);
  EXPECT_EQ(events[0].body, payload);
}

TEST(CommandParser, HalfFrameIsForgottenAfterSilence) {
  CommandParser parser(100);
  std::vector<CommandEvent> events;
  auto t0 = Clock::now();
  Bytes partial = simtest::frame(0x0D, Bytes(20, 0x41), 0);
  // 15 bytes are fewer than the 20 of the body alone, so the frame cannot be complete.
  partial.resize(15);
  parser.feed(partial.data(), partial.size(), t0, events);
  parser.tick(t0 + std::chrono::milliseconds(50), events);
  EXPECT_TRUE(parser.inFrame());
  parser.tick(t0 + std::chrono::milliseconds(150), events);
  EXPECT_FALSE(parser.inFrame());
  // Were the frame still open, this byte would vanish into its body. The exact comparison also
  // shows that the dropped half left no event.
  uint8_t poll = 0x01;
  parser.feed(&poll, 1, t0 + std::chrono::milliseconds(160), events);
  EXPECT_EQ(commands(events), Bytes{0x01});
}

TEST(CommandParser, RepeatedRunCutShort) {
  CommandParser parser;
  std::vector<CommandEvent> events;
  auto t0 = Clock::now();
  Bytes three = simtest::repeat(0x0C, 3);
  parser.feed(three.data(), three.size(), t0, events);
  // Three copies of ten are held back, since more may follow.
  EXPECT_TRUE(events.empty());
  parser.tick(t0 + std::chrono::milliseconds(300), events);  // a lull ends the run
  EXPECT_EQ(commands(events), Bytes{0x0C});
  // A control split over two writes with a pause is still one control.
  events.clear();
  // The pause of 50 ms is too short to end the run, so 5 + 5 reaches ten and the event comes from
  // feed itself, without a tick.
  Bytes five = simtest::repeat(0x06, 5);
  parser.feed(five.data(), five.size(), t0 + std::chrono::milliseconds(400), events);
  parser.feed(five.data(), five.size(), t0 + std::chrono::milliseconds(450), events);
  EXPECT_EQ(commands(events), Bytes{0x06});
}

}  // namespace
}  // namespace vornsim

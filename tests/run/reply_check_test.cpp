// The plausibility rule of status replies: a table of replies as the
// simulated generator builds them, each changed in one place.
#include "run/reply_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "sim/wire_records.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Line 3 of a 4-line program, rows A, B, C, D and F on.
Bytes runningReply(std::uint8_t flags = 0) {
  vornsim::RunStatus status;
  status.totalTime = 100;
  status.remainingTime = 40;
  status.line = 3;
  status.flags = flags;
  status.a = {true, 1000.0, 50.0};
  status.b = {true, 5.5, 100.0};
  status.c = {true, 77.0, 50.0};
  status.d = {true, 4.0, 50.0};
  status.f = {true, 1000.0, 50.0};
  return vornsim::statusReply(status, vornsim::StatusForm::Long);
}

void putLine(Bytes& reply, std::uint16_t line) {
  vornsim::putBigEndian(reply, 8, line, 2);
}

TEST(ReplyCheck, TableOfReplies) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    const char* reason;  // empty: plausible
  };
  const Case cases[] = {
      {"running", [](Bytes&) {}, ""},
      {"first line", [](Bytes& r) { putLine(r, 1); }, ""},
      {"last line", [](Bytes& r) { putLine(r, 4); }, ""},
      {"line 0", [](Bytes& r) { putLine(r, 0); }, "Invalid reply: line 0 is not in the program"},
      {"line past the program", [](Bytes& r) { putLine(r, 5); },
       "Invalid reply: line 5 is not in the program"},
      {"line 65535", [](Bytes& r) { putLine(r, 65535); },
       "Invalid reply: line 65535 is not in the program"},
      {"stopped on line 0 (a generator that ran nothing)",
       [](Bytes& r) {
         r[56] = 0x01;
         putLine(r, 0);
       },
       ""},
      {"paused on a line outside",
       [](Bytes& r) {
         r[56] = 0x04;
         putLine(r, 9);
       },
       "Invalid reply: line 9 is not in the program"},
      {"syntax error on a line outside",
       [](Bytes& r) {
         r[56] = 0x03;
         putLine(r, 9);
       },
       "Invalid reply: line 9 is not in the program"},
      {"stopped and paused", [](Bytes& r) { r[56] = 0x05; }, ""},
      {"paused and held", [](Bytes& r) { r[56] = 0x0C; }, ""},
      {"syntax error without stop", [](Bytes& r) { r[56] = 0x02; }, ""},
      {"GRS and fast frequency", [](Bytes& r) { r[56] = 0x60; }, ""},
      {"every bit but the unused one", [](Bytes& r) { r[56] = 0x7F; },
       "Invalid reply: state bits 0x7F"},
      {"the unused bit", [](Bytes& r) { r[56] = 0x80; }, "Invalid reply: state bits 0x80"},
      {"programmed pause on a sweep", [](Bytes& r) { r[56] = 0x50; },
       "Invalid reply: state bits 0x50"},
      {"a letter in row A", [](Bytes& r) { r[24 + 2] = 'x'; },
       "Invalid reply: row A frequency not a number"},
      {"two points in row B", [](Bytes& r) { vornsim::putText(r, 36, 12, "5.5.0"); },
       "Invalid reply: row B frequency not a number"},
      {"a minus in row C", [](Bytes& r) { vornsim::putText(r, 10, 12, "-77"); },
       "Invalid reply: row C frequency not a number"},
      {"a blank inside row A's duty", [](Bytes& r) { std::copy_n("5 .0", 4, r.begin() + 48); },
       "Invalid reply: row A duty not a number"},
      {"a byte above 0x7F in row B's duty", [](Bytes& r) { r[52] = 0xB5; },
       "Invalid reply: row B duty not a number"},
      {"only a point in row D", [](Bytes& r) { vornsim::putText(r, 64, 13, "."); },
       "Invalid reply: row D frequency not a number"},
      {"row E without the marker is not read",
       [](Bytes& r) {
         vornsim::putText(r, 77, 13, "junk");
         r[59] = 0;
       },
       ""},
      {"garbage in row E", [](Bytes& r) { vornsim::putText(r, 77, 13, "junk"); },
       "Invalid reply: row E frequency not a number"},
      {"blank-padded numbers", [](Bytes& r) { vornsim::putText(r, 24, 12, "  1000.0  "); }, ""},
      {"every byte inverted (garbled on the line)",
       [](Bytes& r) {
         for (std::uint8_t& b : r) b = static_cast<std::uint8_t>(~b);
       },
       "Invalid reply: state bits 0xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = runningReply();
    c.change(bytes);
    const ReplyCheck check = checkStatusReply(StatusReply(bytes.data(), bytes.size()), 4);
    EXPECT_EQ(check.plausible, std::string(c.reason).empty());
    EXPECT_EQ(check.reason, c.reason);
    EXPECT_LE(check.reason.size(), 60u);
  }
}

TEST(ReplyCheck, NothingIndexedChecksNoLine) {
  Bytes bytes = runningReply();
  putLine(bytes, 65535);
  EXPECT_TRUE(checkStatusReply(StatusReply(bytes.data(), bytes.size()), 0).plausible);
}

TEST(ReplyCheck, NumberTexts) {
  for (const char* text : {"", "   ", "0", "1000.000", "4294967.295", ".5", "5.", " 12 ", "100."})
    EXPECT_TRUE(isNumberText(text)) << text;
  for (const char* text : {".", "1e3", "-5", "+5", "1,5", "12 3", "1..2", "x", "12Hz"})
    EXPECT_FALSE(isNumberText(text)) << text;
}

}  // namespace

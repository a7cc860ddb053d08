// The plausibility rule of status replies: a table of replies as the
// simulated generator builds them, each changed in one place; and how a
// generator's text is made fit to be shown.
#include "run/reply_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "run/status_reply.h"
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

// Only bytes that no generator writes into a text make a reply implausible;
// a line, a state bit, a time or an odd but printable character never does.
TEST(ReplyCheck, TableOfReplies) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    const char* reason;  // empty: plausible
  };
  const Case cases[] = {
      {"running", [](Bytes&) {}, ""},
      {"line 0", [](Bytes& r) { putLine(r, 0); }, ""},
      {"line past the program", [](Bytes& r) { putLine(r, 5); }, ""},
      {"line 65535", [](Bytes& r) { putLine(r, 65535); }, ""},
      {"syntax error on a line past the program",
       [](Bytes& r) {
         r[56] = 0x03;
         putLine(r, 9);
       },
       ""},
      {"the unused state bit", [](Bytes& r) { r[56] = 0x80; }, ""},
      {"every state bit", [](Bytes& r) { r[56] = 0xFF; }, ""},
      {"programmed pause on a sweep", [](Bytes& r) { r[56] = 0x50; }, ""},
      {"times at their largest", [](Bytes& r) { std::fill_n(r.begin(), 8, 0xFF); }, ""},
      {"a letter in row A", [](Bytes& r) { r[24 + 2] = 'x'; }, ""},
      {"two points and a minus", [](Bytes& r) { vornsim::putText(r, 36, 12, "-5.5.0"); }, ""},
      {"a Latin-1 letter in row B's duty", [](Bytes& r) { r[52] = 0xB5; }, ""},
      {"a byte of 0x80 to 0x9F in row C", [](Bytes& r) { r[10 + 1] = 0x9B; }, ""},
      {"every byte inverted (texts all from 0x80 up)",
       [](Bytes& r) {
         for (std::uint8_t& b : r) b = static_cast<std::uint8_t>(~b);
       },
       ""},
      {"a bell in row A", [](Bytes& r) { r[24 + 1] = 0x07; },
       "Invalid reply: byte 0x07 in row A frequency"},
      {"an escape in row C", [](Bytes& r) { r[10] = 0x1B; },
       "Invalid reply: byte 0x1B in row C frequency"},
      {"DEL in row B's duty, which has no NUL",
       [](Bytes& r) {
         std::copy_n(
             "10\x7F"
             "0",
             4, r.begin() + 52);
       },
       "Invalid reply: byte 0x7F in row B duty"},
      {"0x01 in row A's duty", [](Bytes& r) { r[48 + 3] = 0x01; },
       "Invalid reply: byte 0x01 in row A duty"},
      {"a line feed in row D", [](Bytes& r) { vornsim::putText(r, 64, 13, "4.0\n"); },
       "Invalid reply: byte 0x0A in row D frequency"},
      {"0x1F in row E", [](Bytes& r) { vornsim::putText(r, 77, 13, "\x1F"); },
       "Invalid reply: byte 0x1F in row E frequency"},
      {"row E without the marker is not read",
       [](Bytes& r) {
         vornsim::putText(r, 77, 13, "\x1F");
         r[59] = 0;
       },
       ""},
      {"a control byte after a text's NUL is not part of it",
       [](Bytes& r) {
         vornsim::putText(r, 24, 12, std::string("1000\0", 5));
         r[24 + 6] = 0x07;
       },
       ""},
      {"a control byte in the reserved bytes", [](Bytes& r) { r[22] = r[57] = 0x07; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = runningReply();
    c.change(bytes);
    const ReplyCheck check = checkStatusReply(StatusReply(bytes.data(), bytes.size()));
    EXPECT_EQ(check.plausible, std::string(c.reason).empty());
    EXPECT_EQ(check.reason, c.reason);
    EXPECT_LE(check.reason.size(), 60u);
  }
}

TEST(ReplyCheck, GeneratorTextsAreShownWithControlBytesEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"1000.000", "1000.000"},
      {"", ""},
      {"12Hz -5", "12Hz -5"},
      {"\xB5s \xFF\xA0", "\xB5s \xFF\xA0"},  // Latin-1 from 0xA0 up as it is
      {"1\x9B"
       "2",
       "1\\x9b2"},
      {std::string("\x80\x9F", 2), "\\x80\\x9f"},
      {"\x07\x1B[2J\x7F", "\\x07\\x1b[2J\\x7f"},
      {"a\\x41", "a\\x41"},  // a backslash the generator sent
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(displayedGeneratorText(text), shown) << text;
}

}  // namespace

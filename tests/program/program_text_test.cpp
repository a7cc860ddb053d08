// Program text preparation: comment removal, lower-casing, the payload
// buffer, and the single-byte form of the editor text.
#include "program/program_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../gui/scripted_prompter.h"
#include "program/line_table.h"

namespace {

std::string strip(const std::string& source) {
  std::vector<char> out(source.size() + 1, 'X');
  const unsigned n = stripComments(source.c_str(), out.data(), source.size());
  EXPECT_EQ(out[n], '\0');
  return std::string(out.data(), n);
}

TEST(StripComments, Cases) {
  struct Case {
    std::string source, stripped;
  } cases[] = {
      {"a = 1 # set a\nb = 2", "a = 1 \nb = 2"},  // the blank before "#" and the line end stay
      {"#x\n#y\n", "\n\n"},
      {"# nothing", ""},  // a comment on a last line without line end drops the rest
      {"f 10 # a # b\ng 2", "f 10 \ng 2"},  // a "#" inside a comment starts nothing
      {"", ""},
      {"no comment\r\nat all", "no comment\r\nat all"},
      {"x#\n", "x\n"},
      {"#\n#\n#", "\n\n"},
      {"a\n# c\r\nb", "a\n\nb"},  // the "\r" belongs to the comment
  };
  for (const auto& c : cases) EXPECT_EQ(strip(c.source), c.stripped) << c.source;
}

TEST(StripComments, MissingSourceOrDestination) {
  char out[4] = {'X', 'X', 'X', 'X'};
  EXPECT_EQ(stripComments(nullptr, out, 3), 0u);
  EXPECT_EQ(out[0], 'X');
  EXPECT_EQ(stripComments("abc", nullptr, 3), 0u);
}

// The scans work sixteen bytes at a time: compare them on many random texts,
// around every chunk edge, with the rules written out one byte at a time.
TEST(TextScans, AgreeWithTheRulesOnRandomTexts) {
  const char alphabet[] = {'a',  'A',  'Z',  '[', '@',    '#',   '#',
                           '\n', '\n', '\r', ' ', '\xE9', '\xC9'};
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  LineTable table;
  ASSERT_TRUE(allocateLineTable(table));
  for (int round = 0; round < 3000; ++round) {
    std::string text(next() % 70, ' ');
    for (char& c : text) c = alphabet[next() % sizeof alphabet];

    std::string expected;
    bool inComment = false;
    for (const char c : text) {
      if (c == '#' && !inComment) inComment = true;
      if (c == '\n') inComment = false;
      if (!inComment) expected += c;
    }
    ASSERT_EQ(strip(text), expected) << round;

    std::string lowered = text;
    lowerCaseText(lowered.data());
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      ASSERT_EQ(lowered[i], c >= 'A' && c <= 'Z' ? c + 32 : c) << round;
    }

    std::vector<std::uint32_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\n') continue;
      const std::size_t start = i + 1 < text.size() && text[i + 1] == '\r' ? i + 2 : i + 1;
      starts.push_back(static_cast<std::uint32_t>(start));
    }
    buildLineTable(table, text.c_str());
    ASSERT_EQ(std::vector<std::uint32_t>(table.lineStarts, table.lineStarts + table.lineCount),
              starts)
        << round;
    ASSERT_EQ(table.lineStarts[table.lineCount], text.size() + 1);
    // A line's span ends before its line feed, and before a "\r" right before it.
    std::size_t lineNumber = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\n') continue;
      const long end = static_cast<long>(i) - (i > 0 && text[i - 1] == '\r' ? 1 : 0);
      ASSERT_EQ(lineSpan(table, static_cast<long>(lineNumber)).to,
                std::max(end, lineSpan(table, lineNumber).from))
          << round << " line " << lineNumber << " of \"" << text << "\"";
      ++lineNumber;
    }
  }
  freeLineTable(table);
}

TEST(LowerCaseText, OnlyAsciiLetters) {
  std::string text = "FREQ 10Hz \xC4\xD6 [Z]@";
  lowerCaseText(text.data());
  EXPECT_EQ(text, "freq 10hz \xC4\xD6 [z]@");
}

struct PrepareTest : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(allocateLineTable(table)); }
  void TearDown() override { freeLineTable(table); }
  LineTable table;
  ScriptedPrompter prompter;
};

TEST_F(PrepareTest, PayloadFollowsTheHeaderRoom) {
  const std::string text = "# Demo\nFREQ 10 # hz\nDuty 50";
  const PreparedProgram p = prepareProgramText(text.c_str(), text.size(), &table);
  ASSERT_EQ(p.outcome, PreparedProgram::Outcome::Send);
  const std::string payload(reinterpret_cast<const char*>(p.buffer.get()) + PROGRAM_HEADER_ROOM,
                            p.payloadLength);
  EXPECT_EQ(payload, std::string("\nfreq 10 \nduty 50") + '\0');
  // The table indexes the text with its comments, so line numbers match.
  EXPECT_EQ(table.lineCount, 3);
  EXPECT_EQ(table.lineStarts[1], 7u);
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(PrepareTest, OnlyCommentsIsNothingToSendButStillIndexed) {
  const std::string text = "#x\n#y\n# nothing";
  const PreparedProgram p = prepareProgramText(text.c_str(), text.size(), &table);
  EXPECT_EQ(p.outcome, PreparedProgram::Outcome::Send);  // "\n\n" is two bytes of text
  EXPECT_EQ(p.payloadLength, 3u);
  const std::string comment = "# nothing";
  const PreparedProgram none = prepareProgramText(comment.c_str(), comment.size(), &table);
  EXPECT_EQ(none.outcome, PreparedProgram::Outcome::NothingToSend);
  EXPECT_FALSE(none.buffer);
  EXPECT_EQ(table.lineCount, 1);
  EXPECT_TRUE(prompter.asked.empty());
}

TEST(SingleByteText, Latin1FitsAndTheFirstOtherCharacterNamesItsLine) {
  const SingleByteText fits = toSingleByteText("a\xC3\xA9\n\xC2\xB5 \r\nz");  // "aé\nµ \r\nz"
  EXPECT_EQ(fits.badLine, 0);
  EXPECT_EQ(fits.bytes, "a\xE9\n\xB5 \r\nz");
  const SingleByteText euro = toSingleByteText("one\ntwo\nthree \xE2\x82\xAC\n\xE2\x82\xAC");
  EXPECT_EQ(euro.badLine, 3);
  EXPECT_TRUE(euro.bytes.empty());
}

// Comments are never sent: what stands in them does not hold a run back, and
// a character that follows a comment's line is checked again.
TEST_F(PrepareTest, ACommentMayHoldAnyCharacter) {
  const struct {
    const char* name;
    std::string utf8;
    int badLine;
    std::string bytes;
  } cases[] = {
      {"euro and a four-byte character in comments",
       "freq 1000 # 5 \xE2\x82\xAC\n# \xF0\x9F\x8E\xB5 \xC3\xA9\r\nfreq 2000\n", 0,
       "freq 1000 # 5 ?\n# ? \xE9\r\nfreq 2000\n"},
      {"after the comment's line", "# \xE2\x82\xAC\nfreq \xE2\x82\xAC\n", 2, ""},
      {"before the comment", "\xE2\x82\xAC # \xE2\x82\xAC", 1, ""},
      {"a broken sequence in a comment", "#\xE2\x82", 0, "#?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SingleByteText text = toSingleByteText(c.utf8);
    EXPECT_EQ(text.badLine, c.badLine);
    EXPECT_EQ(text.bytes, c.bytes);
  }
  // What is sent of it has no trace of the comments.
  const std::string sent = toSingleByteText("freq 1000 # \xE2\x82\xAC\n").bytes;
  const PreparedProgram p = prepareProgramText(sent.c_str(), sent.size());
  ASSERT_EQ(p.outcome, PreparedProgram::Outcome::Send);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.buffer.get()) + PROGRAM_HEADER_ROOM),
            "freq 1000 \n");
}

}  // namespace

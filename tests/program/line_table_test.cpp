// The line index and the editor position of a line's start.
#include "program/line_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LineTableTest : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(allocateLineTable(table)); }
  void TearDown() override { freeLineTable(table); }
  LineTable table;
  std::vector<std::uint32_t> starts() const {
    return {table.lineStarts, table.lineStarts + table.lineCount};
  }
};

TEST_F(LineTableTest, Indexing) {
  struct Case {
    const char* text;
    std::vector<std::uint32_t> starts;
  } cases[] = {
      {"", {0}},
      {"X\n", {0, 2}},
      {"ab\ncd\nef", {0, 3, 6}},
      {"A\r\nB", {0, 3}},    // the "\r" before "\n" stays with line 1
      {"A\n\rB", {0, 3}},    // one "\r" after "\n" is skipped
      {"A\n\r\rB", {0, 3}},  // ...only one
      {"\n\n", {0, 1, 2}},
  };
  for (const auto& c : cases) {
    buildLineTable(table, c.text);
    EXPECT_EQ(starts(), c.starts) << '"' << c.text << '"';
    // The end mark follows the last line.
    EXPECT_EQ(table.lineStarts[table.lineCount], std::string(c.text).size() + 1) << c.text;
  }
}

TEST_F(LineTableTest, MissingTextOrBufferGivesNoLines) {
  buildLineTable(table, "a\nb");
  buildLineTable(table, nullptr);
  EXPECT_EQ(table.lineCount, 0);
  freeLineTable(table);
  buildLineTable(table, "a\nb");
  EXPECT_EQ(table.lineCount, 0);
  EXPECT_EQ(editorLineStart(table, 1), 0);
}

TEST_F(LineTableTest, TextLongerThanTheTableStopsWithinIt) {
  const std::string text(70000, '\n');
  buildLineTable(table, text.c_str());
  EXPECT_EQ(table.lineCount, LINE_TABLE_ENTRIES - 1);
  EXPECT_EQ(table.lineStarts[LINE_TABLE_ENTRIES - 2], LINE_TABLE_ENTRIES - 2u);
  EXPECT_EQ(editorLineStart(table, 70000), LINE_TABLE_ENTRIES - 2);
}

TEST_F(LineTableTest, EditorLineStartCountsEveryCharacterOnce) {
  // Lines of 4 and 6 characters: line 3 starts at 12 with "\n", at 14 with "\r\n".
  struct Case {
    std::wstring text;
    long line;
    long position;
  } cases[] = {
      {L"abcd\nefghij\nxy", 3, 12},  {L"abcd\r\nefghij\r\nxy", 3, 14}, {L"abcd\nefghij\nxy", 1, 0},
      {L"abcd\nefghij\nxy", 99, 12},  // past the end: start of the last line
      {L"ab\ncd\nef", 0, 0},         {L"\u20ac\u00e9\nx", 2, 3},  // one position per character,
                                                                  // whatever its code
  };
  for (const auto& c : cases) {
    const std::string text = oneBytePerCharacter(c.text);
    ASSERT_EQ(text.size(), c.text.size());
    buildLineTable(table, text.c_str());
    EXPECT_EQ(editorLineStart(table, c.line), c.position) << "line " << c.line;
  }
  EXPECT_EQ(oneBytePerCharacter(L"\u00ff\u0100"), "\xFF?");
}

TEST_F(LineTableTest, LineSpans) {
  buildLineTable(table, "ab\ncd\r\nef");
  struct Case {
    long line;
    bool found;
    long from, to;
  } cases[] = {
      {1, true, 0, 2},  // up to its "\n"
      {2, true, 3, 5},  // up to its "\r"
      {3, true, 7, 9},  // the last line reaches the text's end, not 500 further
      {0, false, 0, 0}, {4, false, 0, 0}, {65535, false, 0, 0},
  };
  for (const auto& c : cases) {
    const LineSpan span = lineSpan(table, c.line);
    EXPECT_EQ(span.found, c.found) << c.line;
    EXPECT_EQ(span.from, c.from) << c.line;
    EXPECT_EQ(span.to, c.to) << c.line;
  }
  const std::string longLast = "x\n" + std::string(800, 'y');
  buildLineTable(table, longLast.c_str());
  EXPECT_EQ(lineSpan(table, 2).to, 2 + 500);
}

}  // namespace

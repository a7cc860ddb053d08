// Finding text without regard to case beyond ASCII.
#include "app/text_search.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextSearch, FoldsTheLettersOfEuropeanScripts) {
  const std::pair<char32_t, char32_t> pairs[] = {
      {U'A', U'a'},           {U'Z', U'z'},           {U'\u00C9', U'\u00E9'},
      {U'\u00DE', U'\u00FE'}, {U'\u0100', U'\u0101'}, {U'\u0139', U'\u013A'},
      {U'\u0147', U'\u0148'}, {U'\u0150', U'\u0151'}, {U'\u0179', U'\u017A'},
      {U'\u017D', U'\u017E'}, {U'\u0178', U'\u00FF'}, {U'\u0391', U'\u03B1'},
      {U'\u03A9', U'\u03C9'}, {U'\u0386', U'\u03AC'}, {U'\u038F', U'\u03CE'},
      {U'\u03C2', U'\u03C3'}, {U'\u0410', U'\u0430'}, {U'\u042F', U'\u044F'},
      {U'\u0401', U'\u0451'}};
  for (const auto& [upper, lower] : pairs) {
    EXPECT_EQ(foldCase(upper), lower) << std::hex << upper;
    EXPECT_EQ(foldCase(lower), foldCase(upper) == lower ? lower : foldCase(lower));
  }
  // Not letters of a pair: as they are.
  for (const char32_t c : {U'1', U'_', U'\u00D7', U'\u00DF', U'\u0131', U'\u20AC', U'\u4E2D'})
    EXPECT_EQ(foldCase(c), c) << std::hex << c;
}

TEST(TextSearch, FindsWithoutRegardToCase) {
  // "Été" and "ÉTÉ", "Ωμέγα", "ПРИВЕТ" and "привет", with CR LF line ends.
  const std::string text =
      "# \xC3\x89t\xC3\xA9\r\n"                                 // 0: "# Été"
      "\xC3\x89T\xC3\x89 1000\r\n"                              // 9: "ÉTÉ 1000"
      "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1\r\n"            // 21: "Ωμέγα"
      "\xD0\x9F\xD0\xA0\xD0\x98 \xD0\xBF\xD1\x80\xD0\xB8\r\n";  // 33: "ПРИ при"
  const struct {
    const char* query;
    std::size_t from, to;
    bool wholeWord;
    bool found;
    std::size_t at, end;
  } cases[] = {
      {"\xC3\xA9t\xC3\xA9", 0, text.size(), false, true, 2, 7},     // "été" finds "Été"
      {"\xC3\xA9t\xC3\xA9", 3, text.size(), false, true, 9, 14},    // then "ÉTÉ"
      {"\xC3\xA9t\xC3\xA9 1", 0, text.size(), false, true, 9, 16},  // across the blank
      {"\xCF\x89", 0, text.size(), false, true, 21, 23},            // "ω" finds "Ω"
      {"\xD0\xBF\xD1\x80\xD0\xB8", 0, text.size(), false, true, 33, 39},
      {"\xD0\xBF\xD1\x80\xD0\xB8", 35, text.size(), false, true, 40, 46},
      // Backward: the last before the start.
      {"\xD0\xBF\xD1\x80\xD0\xB8", text.size(), 0, false, true, 40, 46},
      {"\xD0\xBF\xD1\x80\xD0\xB8", 45, 0, false, true, 33, 39},
      {"\xD0\xBF\xD1\x80\xD0\xB8", 39, 0, false, true, 33, 39},
      {"\xD0\xBF\xD1\x80\xD0\xB8", 38, 0, false, false, 0, 0},
      // A match must end within the range.
      {"\xC3\xA9t\xC3\xA9", 0, 6, false, false, 0, 0},
      // Whole words: "ÉTÉ" before a blank is one, "Été" after "# " too; "1000" in "ÉTÉ 1000" too.
      {"\xC3\xA9t\xC3\xA9", 0, text.size(), true, true, 2, 7},
      {"100", 0, text.size(), true, false, 0, 0},
      {"\xCE\xBC\xCE\xAD", 0, text.size(), true, false, 0, 0},  // inside "Ωμέγα"
      {"", 0, text.size(), false, false, 0, 0},
      {"\xE2\x82\xAC", 0, text.size(), false, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.query) + " from " + std::to_string(c.from));
    const TextMatch m = findFolded(text, c.query, c.from, c.to, c.wholeWord);
    EXPECT_EQ(m.found, c.found);
    if (c.found) {
      EXPECT_EQ(m.from, c.at);
      EXPECT_EQ(m.to, c.end);
    }
  }
  // Bytes that are no UTF-8 match only themselves and never break the search.
  const std::string broken = "a\xFF\xC3 \xC3\xA9\xE2\x82";
  EXPECT_EQ(findFolded(broken, "\xC3\x89", 0, broken.size(), false).from, 4u);
  EXPECT_FALSE(findFolded(broken, "\xE2\x82\xAC", 0, broken.size(), false).found);
  EXPECT_TRUE(needsFolding("\xC3\xA9", false));
  EXPECT_FALSE(needsFolding("\xC3\xA9", true));
  EXPECT_FALSE(needsFolding("freq", false));
}

}  // namespace

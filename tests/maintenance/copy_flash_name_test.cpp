// Flash names from bare file names: the part before the last dot, lower
// case, at most 32 characters, each with a single-byte form.
#include <gtest/gtest.h>

#include <string>

#include "maintenance/flash_name.h"

namespace {

using Verdict = FlashName::Verdict;

TEST(FlashName, DerivedFromTheBareName) {
  const struct {
    const char* bare;
    const char* name;
  } cases[] = {
      {"Program.FRQ", "program"},  // last extension dropped, lower case
      {"a.b.frq", "a.b"},          // only the last extension
      {"readme", "readme"},        // no dot: the whole name
      {".frq", ".frq"},            // the only dot first: the whole name
      {"..frq", "."},              // the text before the last dot, although a dot
      {"Notes.", "notes"},         // a trailing dot
      {"Mixed Case 1.txt", "mixed case 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bare);
    const FlashName name = flashNameOf(c.bare);
    EXPECT_EQ(name.verdict, Verdict::Ok);
    EXPECT_EQ(name.text, c.name);
    EXPECT_EQ(name.bytes, c.name);
  }
}

TEST(FlashName, ThirtyTwoCharactersAreTakenThirtyThreeAreNot) {
  const FlashName longest = flashNameOf(std::string(32, 'A') + ".frq");
  EXPECT_EQ(longest.verdict, Verdict::Ok);
  EXPECT_EQ(longest.bytes, std::string(32, 'a'));

  const FlashName tooLong = flashNameOf(std::string(33, 'A') + ".frq");
  EXPECT_EQ(tooLong.verdict, Verdict::TooLong);
  EXPECT_EQ(tooLong.text, std::string(33, 'a'));  // shown to the user
  EXPECT_TRUE(tooLong.bytes.empty());

  // Only the name counts, not the extension; and a name without a dot counts whole.
  EXPECT_EQ(flashNameOf(std::string(33, 'x')).verdict, Verdict::TooLong);
  EXPECT_EQ(flashNameOf(std::string(32, 'x') + ".a-long-extension").verdict, Verdict::Ok);
}

TEST(FlashName, CharactersNotBytesAreCounted) {
  // "é" takes two bytes of UTF-8 but one on the generator.
  std::string accented;
  for (int i = 0; i < 32; ++i) accented += "\xC3\xA9";
  const FlashName name = flashNameOf(accented + ".frq");
  EXPECT_EQ(name.verdict, Verdict::Ok);
  EXPECT_EQ(name.bytes, std::string(32, '\xE9'));
  EXPECT_EQ(flashNameOf(accented + "\xC3\xA9.frq").verdict, Verdict::TooLong);
  // Letters beyond "A" to "Z" keep their case, as in program texts.
  EXPECT_EQ(flashNameOf("\xC3\x89t\xC3\xA9.frq").bytes, "\xC9t\xE9");
}

TEST(FlashName, CharacterWithoutSingleByteForm) {
  const struct {
    const char* what;
    std::string bare;
  } cases[] = {
      {"euro sign", "price\xE2\x82\xAC.frq"},
      {"outside the basic plane", "tune\xF0\x9F\x8E\xB5.frq"},
      {"byte that is not UTF-8", "old\xE9.frq"},
      {"cut-off sequence", "end\xE2\x82"},
      {"overlong form of a slash", "a\xC0\xAF.frq"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FlashName name = flashNameOf(c.bare);
    EXPECT_EQ(name.verdict, Verdict::NotSingleByte);
    EXPECT_TRUE(name.bytes.empty());
  }
  // Too long and without a single-byte form: the length is told first.
  EXPECT_EQ(flashNameOf(std::string(33, 'a') + "\xE2\x82\xAC").verdict, Verdict::TooLong);
}

TEST(FlashName, ControlCharactersAndBlanksAtEitherEndAreRefused) {
  const struct {
    std::string bare;
    Verdict verdict;
    const char* visible;
  } cases[] = {
      {"a\tb.frq", Verdict::NotPrintable, "\"a\\tb\""},
      {"x\n.frq", Verdict::NotPrintable, "\"x\\n\""},
      {" .frq", Verdict::NotPrintable, "\" \""},
      {"   ", Verdict::NotPrintable, "\"   \""},
      {" lead.frq", Verdict::NotPrintable, "\" lead\""},
      {"trail .frq", Verdict::NotPrintable, "\"trail \""},
      {"nbsp\xC2\xA0.frq", Verdict::NotPrintable, "\"nbsp\xC2\xA0\""},
      {"bell\x07.frq", Verdict::NotPrintable, "\"bell\\x07\""},
      {"del\x7F.frq", Verdict::NotPrintable, "\"del\\x7f\""},
      {"c1\xC2\x85.frq", Verdict::NotPrintable, "\"c1\\x85\""},
      {"cr\r.frq", Verdict::NotPrintable, "\"cr\\r\""},
      // A blank inside a name is shown like any other character.
      {"my tune.frq", Verdict::Ok, "\"my tune\""},
      {"caf\xC3\xA9.frq", Verdict::Ok, "\"caf\xC3\xA9\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.visible);
    const FlashName name = flashNameOf(c.bare);
    EXPECT_EQ(name.verdict, c.verdict);
    EXPECT_EQ(name.bytes.empty(), c.verdict != Verdict::Ok);
    EXPECT_EQ(visibleName(name.text), c.visible);
  }
}

TEST(BareFileName, WhatFollowsTheLastSlash) {
  EXPECT_EQ(bareFileName("/home/u/progs/Program.FRQ"), "Program.FRQ");
  EXPECT_EQ(bareFileName("Program.FRQ"), "Program.FRQ");
  EXPECT_EQ(bareFileName("/a.b/readme"), "readme");
  EXPECT_EQ(bareFileName("/folder/"), "");
}

}  // namespace

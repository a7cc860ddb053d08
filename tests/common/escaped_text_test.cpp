// The one rule of escaping shown texts, for the generator's single-byte
// texts and for UTF-8 alike.
#include "common/escaped_text.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text_file.h"

namespace {

// Every byte the generator can send is shown the same way whether its text
// is escaped as it came or read as Latin-1 first: one rule, two encodings.
TEST(EscapedText, OneRuleForSingleByteAndUtf8Texts) {
  for (int value = 0; value < 256; ++value) {
    SCOPED_TRACE(value);
    const std::string byte(1, static_cast<char>(value));
    EXPECT_EQ(escapedUtf8Text(latin1ToUtf8(byte), false),
              latin1ToUtf8(escapedSingleByteText(byte)));
  }
  EXPECT_EQ(escapedSingleByteText("a\x1b]0;t\x07\\b\x9b\xa0\xff"),
            "a\\x1b]0;t\\x07\\b\\x9b\xa0\xff");
}

TEST(EscapedText, Utf8KeepsItsLayoutOnlyWhenAsked) {
  const std::string text = "one\ttwo\nthree\r\xc2\x9b\xff\xc3\xa9";
  EXPECT_EQ(escapedUtf8Text(text, true), "one\ttwo\nthree\\x0d\\x9b\\xff\xc3\xa9");
  EXPECT_EQ(escapedUtf8Text(text, false), "one\\x09two\\x0athree\\x0d\\x9b\\xff\xc3\xa9");
}

}  // namespace

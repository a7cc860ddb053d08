// Comment styles of program text: "#" to the line end, the line end itself not.
#include "app/comment_styling.h"

#include <gtest/gtest.h>

namespace {

TEST(CommentStyles, HashToLineEnd) {
  struct Case {
    const char* text;
    const char* styles;  // '.' text, 'c' comment
  } cases[] = {
      {"", ""},
      {"f 10", "...."},
      {"a = 1 # set a\nb = 2", "......ccccccc......"},
      {"f 10 # a # b\ng 2", ".....ccccccc...."},  // a second "#" inside the comment
      {"# only", "cccccc"},                       // no line end: to the text's end
      {"x #\r\ny", "..cc.."},                     // "\r" before the "\n" is comment
      {"#\n#\n", "c.c."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    std::string got = commentStyles(text.data(), text.size());
    for (char& s : got) s = s == STYLE_COMMENT ? 'c' : '.';
    EXPECT_EQ(got, c.styles);
  }
}

}  // namespace

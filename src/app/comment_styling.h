// Which bytes of a frequency program are comments, for the editor's colours.
// No toolkit code here.
#pragma once

#include <cstddef>
#include <string>

enum ProgramStyle : char { STYLE_TEXT = 0, STYLE_COMMENT = 1 };

// One style per byte of a stretch of program text that begins at a line
// start: a "#" begins a comment that runs up to, not including, the next
// "\n" (as the generator's text preparation drops it); there is no quoting.
std::string commentStyles(const char* text, std::size_t length);

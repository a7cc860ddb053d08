// Comment styles of program text.
#include "app/comment_styling.h"

#include <cstring>

// Jumps from a # straight to its line's end and marks that span over the plain fill: "a #b\nc"
// gives 0 0 1 1 0 0.
std::string commentStyles(const char* text, std::size_t length) {
  std::string styles(length, STYLE_TEXT);
  std::size_t at = 0;
  while (at < length) {
    const void* hash = std::memchr(text + at, '#', length - at);
    if (!hash) break;
    at = static_cast<std::size_t>(static_cast<const char*>(hash) - text);
    const void* end = std::memchr(text + at, '\n', length - at);
    const std::size_t stop =
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : length;
    std::memset(&styles[at], STYLE_COMMENT, stop - at);
    // Further # signs inside the comment are skipped; with no newline left, stop is length and the
    // loop ends.
    at = stop;
  }
  return styles;
}

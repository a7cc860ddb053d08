// The one time-stamp formatter.
#include "common/time_text.h"

#include <cstdio>
#include <ctime>

// Formats the moment's whole seconds in the chosen zone, then appends milliseconds taken from the
// moment itself, since the broken-down time holds no fraction.
std::string timeText(std::chrono::system_clock::time_point when, const char* format, TimeZone zone,
                     bool milliseconds) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm parts{};
  if (zone == TimeZone::Utc) {
    ::gmtime_r(&seconds, &parts);
  } else {
    ::localtime_r(&seconds, &parts);
  }
  // A result that does not fit with its terminator makes strftime return 0 and leaves the buffer
  // unspecified, hence the empty text.
  char text[64];
  // The format is checked at each caller (the declaration's attribute).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  if (std::strftime(text, sizeof text, format, &parts) == 0) text[0] = '\0';
#pragma GCC diagnostic pop
  std::string shown = text;
  if (milliseconds) {
    const long long millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() %
        1000;
    char part[8];
    // Before 1970 the remainder can be negative; it shows as .000.
    std::snprintf(part, sizeof part, ".%03lld", millis < 0 ? 0 : millis);
    shown += part;
  }
  return shown;
}

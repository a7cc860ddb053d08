// The terminal progress bar.
#include "cli/progress_bar.h"

#include <algorithm>
#include <cstdio>

namespace cli {
namespace {

constexpr auto REDRAW_PERIOD = std::chrono::milliseconds(100);

std::string kilobytes(std::size_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f kB", static_cast<double>(bytes) / 1000.0);
  return text;
}

}  // namespace

std::string renderProgressBar(std::size_t done, std::size_t total, int width) {
  width = std::max(width, 1);
  // Held to total so the fraction never passes 1: the bar keeps its width and the percentage stops
  // at 100%.
  done = std::min(done, total);
  const double fraction = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
  // Rounded down: 1 of 4 bytes at width 30 gives 7.5, so 7 '=' and the '>' at index 7. At the full
  // total filled equals width, and no '>' is drawn.
  const int filled = static_cast<int>(fraction * width);
  std::string bar = "[";
  for (int i = 0; i < width; ++i) {
    if (i < filled)
      bar += '=';
    else if (i == filled)
      bar += '>';
    else
      bar += ' ';
  }
  char percent[8];
  std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(fraction * 100.0));
  return bar + "] " + percent + "  " + kilobytes(done) + " / " + kilobytes(total);
}

ProgressBar::ProgressBar(Console& console, bool enabled, int width)
    : console_(console), enabled_(enabled), width_(width) {}

void ProgressBar::update(std::size_t done, std::size_t total) {
  if (!enabled_) return;
  if (total == 0) return finish();
  const auto now = std::chrono::steady_clock::now();
  // A message in between ended the bar's line: the bar starts a new one.
  const bool edge = !drawing() || done >= total || done < lastDone_;
  // A skipped call leaves lastDone_ and lastDraw_ alone, so the period runs from the last line
  // drawn, not from the last call.
  if (!edge && now - lastDraw_ < REDRAW_PERIOD) return;
  console_.drawProgress(renderProgressBar(done, total, width_));
  drawn_ = true;
  lastDone_ = done;
  lastDraw_ = now;
}

void ProgressBar::finish() {
  // drawing() also asks the console, so a line that a message has already ended is not ended a
  // second time.
  if (drawing()) console_.endProgressLine();
  drawn_ = false;
}

}  // namespace cli

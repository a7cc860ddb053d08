// The terminal progress bar of long transfers: one line redrawn in place on
// a terminal, at most a few times a second, through the console, which ends
// the line before anything else is written. Nothing is drawn when standard
// error is not a terminal.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "cli/console.h"

namespace cli {

// One line of the bar for done out of total bytes, width characters between
// the brackets: "[=======>            ]  35%  40.3 kB / 115.2 kB".
std::string renderProgressBar(std::size_t done, std::size_t total, int width);

class ProgressBar {
 public:
  // enabled false draws nothing at all.
  ProgressBar(Console& console, bool enabled, int width = 30);

  // Draws done/total (always the first and the last state, between them at
  // most every 100 ms); total 0 ends the bar (its line stays).
  void update(std::size_t done, std::size_t total);
  // Ends the bar's line when one is drawn.
  void finish();
  bool drawing() const { return drawn_ && console_.progressLineOpen(); }

 private:
  Console& console_;
  bool enabled_;
  int width_;
  bool drawn_ = false;
  std::size_t lastDone_ = 0;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace cli

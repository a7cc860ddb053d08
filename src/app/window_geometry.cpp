// The main window's remembered place, size, divider and page.
#include "app/window_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A window smaller than this was not made by a user: the value is not taken.
constexpr int MIN_WIDTH = 200;
constexpr int MIN_HEIGHT = 150;
// Neither pane may take almost all the height.
constexpr int MIN_DIVIDER = 50;
constexpr int MAX_DIVIDER = 950;
constexpr int PAGES = 3;
// Of the window's top edge, this much (or its whole width) must lie on one
// screen, and this much of the screen must lie below it, for a title bar to grab.
constexpr int REACHABLE_WIDTH = 100;
constexpr int REACHABLE_DEPTH = 40;
// Rounding of a divider to thousandths and back to pixels.
constexpr int DIVIDER_ROUNDING = 3;

}  // namespace

const std::vector<std::string>& windowKeys() {
  static const std::vector<std::string> keys{"windowx",      "windowy",         "windowwidth",
                                             "windowheight", "windowmaximized", "windowdivider",
                                             "windowpage"};
  return keys;
}

void takeWindowKey(SavedWindow& saved, const std::string& key, int value) {
  if (key == "windowx") {
    saved.x = value;
  } else if (key == "windowy") {
    saved.y = value;
  } else if (key == "windowwidth") {
    if (value >= MIN_WIDTH) saved.width = value;
  } else if (key == "windowheight") {
    if (value >= MIN_HEIGHT) saved.height = value;
  } else if (key == "windowmaximized") {
    if (value == 0 || value == 1) saved.maximized = value;
  } else if (key == "windowdivider") {
    if (value >= MIN_DIVIDER && value <= MAX_DIVIDER) saved.divider = value;
  } else if (key == "windowpage") {
    if (value >= 0 && value < PAGES) saved.page = value;
  }
}

bool reachable(const ScreenBox& box, const std::vector<ScreenBox>& screens) {
  // In 64 bits: a hand-edited place near the limits of int must not wrap.
  const long long left = box.x, right = static_cast<long long>(box.x) + box.width;
  for (const ScreenBox& screen : screens) {
    const long long screenRight = static_cast<long long>(screen.x) + screen.width;
    const long long overlap = std::min(right, screenRight) - std::max<long long>(left, screen.x);
    const bool topInside =
        box.y >= screen.y && static_cast<long long>(box.y) + REACHABLE_DEPTH <=
                                 static_cast<long long>(screen.y) + screen.height;
    if (topInside && overlap >= std::min(box.width, REACHABLE_WIDTH)) return true;
  }
  return false;
}

WindowState placeWindow(const SavedWindow& saved, const WindowState& firstStart,
                        const std::vector<ScreenBox>& screens) {
  WindowState state = firstStart;
  int widest = 0, tallest = 0;
  for (const ScreenBox& screen : screens) {
    widest = std::max(widest, screen.width);
    tallest = std::max(tallest, screen.height);
  }
  if (saved.width) state.width = widest > 0 ? std::min(*saved.width, widest) : *saved.width;
  if (saved.height) state.height = tallest > 0 ? std::min(*saved.height, tallest) : *saved.height;
  if (saved.x && saved.y) {
    const ScreenBox box{*saved.x, *saved.y, state.width, state.height};
    if (reachable(box, screens)) {
      state.x = *saved.x;
      state.y = *saved.y;
    }
  }
  if (saved.maximized) state.maximized = *saved.maximized == 1;
  if (saved.divider) state.divider = *saved.divider;
  if (saved.page) state.page = *saved.page;
  return state;
}

std::vector<std::pair<std::string, int>> changedWindowKeys(const SavedWindow& saved,
                                                           const WindowState& firstStart,
                                                           const WindowState& now) {
  std::vector<std::pair<std::string, int>> changed;
  const auto note = [&changed](const char* key, const std::optional<int>& inFile, int start,
                               int value, int tolerance = 0) {
    if (std::abs(value - inFile.value_or(start)) > tolerance) changed.emplace_back(key, value);
  };
  note("windowx", saved.x, firstStart.x, now.x);
  note("windowy", saved.y, firstStart.y, now.y);
  note("windowwidth", saved.width, firstStart.width, now.width);
  note("windowheight", saved.height, firstStart.height, now.height);
  note("windowmaximized", saved.maximized, firstStart.maximized ? 1 : 0, now.maximized ? 1 : 0);
  note("windowdivider", saved.divider, firstStart.divider,
       std::clamp(now.divider, MIN_DIVIDER, MAX_DIVIDER), DIVIDER_ROUNDING);
  note("windowpage", saved.page, firstStart.page, now.page);
  return changed;
}

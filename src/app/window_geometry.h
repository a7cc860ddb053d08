// What the main window remembers between starts: its place and size, whether
// it was maximised, the divider between the editor and the pages, and the page
// in front; where it goes at the next start; and which settings keys a close
// must write. No toolkit code here.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ScreenBox {
  int x = 0, y = 0, width = 0, height = 0;
};

struct WindowState {
  // The window's place and size when it is neither maximised nor minimised.
  int x = 0, y = 0, width = 0, height = 0;
  bool maximized = false;
  // The editor's share of the height that the editor and the pages divide,
  // in thousandths.
  int divider = 500;
  int page = 0;
};

// The window keys of a settings file; a key that is missing or holds no
// sensible value (a size below the smallest window, a share or page out of
// range) is empty.
struct SavedWindow {
  std::optional<int> x, y, width, height, maximized, divider, page;
};

// The settings keys, in the order a close writes them.
const std::vector<std::string>& windowKeys();
// Takes the value of one key as read from the settings file.
void takeWindowKey(SavedWindow& saved, const std::string& key, int value);

// Whether a window placed at box can be reached: its top edge (where its title
// bar is) lies on a screen, with a good part of its width on it.
bool reachable(const ScreenBox& box, const std::vector<ScreenBox>& screens);

// Where the window goes at start. firstStart is the first start's state. A
// saved size is used, no larger than the largest screen; a saved place only
// when the window is reachable there, and the first start's place otherwise.
WindowState placeWindow(const SavedWindow& saved, const WindowState& firstStart,
                        const std::vector<ScreenBox>& screens);

// The keys a close writes, with their values: those whose value now differs
// from what the file holds (or, for a missing key, from the first start's).
// A divider that moved by rounding only is not a change.
std::vector<std::pair<std::string, int>> changedWindowKeys(const SavedWindow& saved,
                                                           const WindowState& firstStart,
                                                           const WindowState& now);

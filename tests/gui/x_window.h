// The X server's side of the tests: top-level windows found by title or by
// the process that made them, a close request as the window manager sends it
// (WM_DELETE_WINDOW), and key presses as the keyboard makes them (XTest).
#pragma once

#include <string>

// Each call talks to the display named (the test's own, $DISPLAY, when empty).
namespace xwindow {

// The top-level window with this title, or 0.
unsigned long byTitle(const std::string& title, const std::string& display = "");
// A top-level window of process pid whose title contains part, or 0 (also
// inside a window manager's frame).
unsigned long byProcess(int pid, const std::string& part, const std::string& display = "");

// Whether a window manager runs on the display (it names its check window on
// the root window).
bool managerRuns(const std::string& display = "");

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};
// The window's outer box on the screen: with a window manager its frame (the
// window's place less the frame extents the manager gives it), its own box
// without one. Width and height are the window's own.
bool outerBox(unsigned long window, Box& box, const std::string& display = "");
// Asks for the window's outer top-left corner to be at (x, y), as a user's
// drag of its title bar puts it.
bool moveTo(unsigned long window, int x, int y, const std::string& display = "");

// Sends the window manager's close request to the window; false when no
// display could be opened.
bool requestClose(unsigned long window, const std::string& display = "");

// The text a window offers as the selection named (PRIMARY, CLIPBOARD), as
// UTF-8; empty when none is offered or no answer came within a second. The
// owner answers on its event loop, so the text is what it held once it had
// handled every key sent to it before.
std::string selectionText(const std::string& selection, const std::string& display = "");

// Gives the window the keyboard focus, then types text (letters, digits,
// blanks and line feeds) with real key presses.
bool typeInto(unsigned long window, const std::string& text, const std::string& display = "");
// Presses one key with modifiers held: keysym name such as "F5", "r", and
// alt / control.
bool pressKey(unsigned long window, const std::string& keysym, bool alt = false,
              bool control = false, const std::string& display = "");

}  // namespace xwindow

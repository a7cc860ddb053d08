// The X server's side of the tests: top-level windows found by title or by
// the process that made them, a close request as the window manager sends it
// (WM_DELETE_WINDOW), and key presses as the keyboard makes them (XTest).
#pragma once

#include <string>

// Each call talks to the display named (the test's own, $DISPLAY, when empty).
namespace xwindow {

// The top-level window with this title, or 0.
unsigned long byTitle(const std::string& title, const std::string& display = "");
// A top-level window of process pid whose title contains part, or 0.
unsigned long byProcess(int pid, const std::string& part, const std::string& display = "");

// Sends the window manager's close request to the window; false when no
// display could be opened.
bool requestClose(unsigned long window, const std::string& display = "");

// Gives the window the keyboard focus, then types text (letters, digits,
// blanks and line feeds) with real key presses.
bool typeInto(unsigned long window, const std::string& text, const std::string& display = "");
// Presses one key with modifiers held: keysym name such as "F5", "r", and
// alt / control.
bool pressKey(unsigned long window, const std::string& keysym, bool alt = false,
              bool control = false, const std::string& display = "");

}  // namespace xwindow

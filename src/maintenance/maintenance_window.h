// What the maintenance commands change in the main window: the label of the
// "Status messages" page (its font and text), the label of the "Error
// messages" page, the page in front, and the progress of a long transfer.
// The commands block the window while they talk to the generator, so they
// make each change visible themselves. No toolkit code here; texts are UTF-8.
#pragma once

#include <cstddef>
#include <string>

enum WindowPage : int { OUTPUT_PAGE = 0, ERROR_PAGE = 1, MESSAGE_PAGE = 2 };

struct MaintenanceWindow {
  virtual ~MaintenanceWindow() = default;
  // The "Status messages" label's font: fixed pitch, of this many points.
  virtual void setMessageFont(int points) = 0;
  virtual void setMessageText(const std::string& text) = 0;
  virtual void setErrorText(const std::string& text) = 0;
  virtual void showPage(WindowPage page) = 0;
  // Paints what changed at once, although the command still blocks.
  virtual void repaintNow() = 0;
  // A progress bar of done out of total on the "Status messages" page;
  // total 0 hides it.
  virtual void showProgress(std::size_t done, std::size_t total) = 0;
  // Called while a command waits (for a reply): keeps the window painted
  // without letting the user start anything.
  virtual void keepAlive() = 0;
};

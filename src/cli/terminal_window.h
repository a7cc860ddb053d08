// What the maintenance commands change in the window, on a terminal: the
// "Status messages" text is kept (Device Info and Key pad status print it as
// their result), progress texts and the progress bar go to the console's
// standard error while it is a terminal, and skipped files are always told
// there.
#pragma once

#include <string>

#include "cli/console.h"
#include "cli/progress_bar.h"
#include "maintenance/maintenance_window.h"

namespace cli {

class TerminalWindow : public MaintenanceWindow {
 public:
  // echoProgress: the command's progress texts are shown (on a terminal).
  explicit TerminalWindow(bool echoProgress, Console& console = cli::console());

  void setMessageFont(int) override {}
  void setMessageText(const std::string& text) override;
  void setErrorText(const std::string& text) override;
  void showPage(WindowPage) override {}
  void repaintNow() override {}
  void showProgress(std::size_t done, std::size_t total) override;
  void keepAlive() override {}

  const std::string& messageText() const { return messageText_; }

 private:
  bool echo_;
  Console& console_;
  ProgressBar bar_;
  std::string messageText_;
  std::string errorText_;
};

// The lines of now that were not in before at the same place, blank lines
// left out: what a text that grows or changes line by line adds.
std::string newLines(const std::string& before, const std::string& now);

}  // namespace cli

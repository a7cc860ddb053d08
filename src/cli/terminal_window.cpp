// The maintenance window's changes on a terminal.
#include "cli/terminal_window.h"

#include <vector>

#include "cli/terminal_prompter.h"

namespace cli {
namespace {

// Prints only what changed when a window text is set again. The new text and the one kept from the
// call before are cut into lines and compared place by place, and the differing lines that are not
// blank go to the console as one message. The kept text is replaced after the comparison, so the
// order of those two steps matters.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(terminalText(text.substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string newLines(const std::string& before, const std::string& now) {
  const std::vector<std::string> old = splitLines(before);
  std::string added;
  const std::vector<std::string> lines = splitLines(now);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Lines are matched by index, not searched for: going from "A\nB" to "A\nC\nB" adds both C and
    // B, because B has moved.
    if (lines[i].empty() || (i < old.size() && old[i] == lines[i])) continue;
    added += lines[i] + "\n";
  }
  return added;
}

TerminalWindow::TerminalWindow(bool echoProgress, Console& console)
    : echo_(echoProgress), console_(console), bar_(console, echoProgress) {}

void TerminalWindow::setMessageText(const std::string& text) {
  if (echo_) {
    const std::string added = newLines(messageText_, text);
    if (!added.empty()) console_.message(added.substr(0, added.size() - 1));
  }
  messageText_ = text;
}

void TerminalWindow::setErrorText(const std::string& text) {
  const std::string added = newLines(errorText_, text);
  if (!added.empty()) console_.message(added.substr(0, added.size() - 1));
  errorText_ = text;
}

void TerminalWindow::showProgress(std::size_t done, std::size_t total) {
  bar_.update(done, total);
}

}  // namespace cli

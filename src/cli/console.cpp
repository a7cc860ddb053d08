// Results on standard output, messages on standard error.
#include "cli/console.h"

#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "common/escaped_text.h"

namespace cli {
namespace {

// Borrowed, not owned: ConsoleScope swaps it, and null makes console() fall back to its plain one.
Console* installed = nullptr;

}  // namespace

std::string escapedText(const std::string& text, Layout layout) {
  return escapedUtf8Text(text, layout == Layout::Lines);
}

Console::Console(bool json, std::FILE* out, std::FILE* err) : json_(json), out_(out), err_(err) {}

void Console::print(const std::string& text) {
  writeLine(escapedText(text, Layout::Lines));
}

void Console::print(const nlohmann::json& j, int indent) {
  // JSON escapes its control characters itself.
  writeLine(jsonText(j, indent));
}

void Console::writeLine(const std::string& line) {
  endProgressLine();
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
}

void Console::result(const std::string& text) {
  results_.push_back(text);
}

void Console::message(const std::string& text) {
  writeMessage(text);
  // Only message() records this; held results that finish() sends through writeMessage() leave it
  // alone, so the error object still tells the real failure.
  lastMessage_ = text;
}

void Console::writeMessage(const std::string& text) {
  endProgressLine();
  const std::string line = json_ ? jsonText({{"message", text}}) : escapedText(text, Layout::Lines);
  std::fprintf(err_, "%s\n", line.c_str());
  std::fflush(err_);
}

void Console::ask(const std::string& text) {
  endProgressLine();
  std::fputs(escapedText(text, Layout::Lines).c_str(), err_);
  std::fflush(err_);
}

void Console::drawProgress(const std::string& line) {
  // "\r" back to the line's start, "\033[K" clears what a longer line left.
  std::fprintf(err_, "\r%s\033[K", escapedText(line).c_str());
  std::fflush(err_);
  // The line was written without its end, so the next endProgressLine() supplies one.
  lineOpen_ = 1;
}

void Console::endProgressLine() {
  if (lineOpen_ == 0) return;
  // Cleared before the write, so a signal handler reading the flag in between sees no open line.
  lineOpen_ = 0;
  std::fputc('\n', err_);
  std::fflush(err_);
}

int Console::finish(int status) {
  // Needed even with no results held: the error object below goes to err_ directly, not through
  // writeMessage().
  endProgressLine();
  for (const std::string& text : results_) {
    if (status != EXIT_DONE) {
      writeMessage(text);  // told, but it is not what went wrong
    } else if (json_) {
      // Indent -1 keeps the object on one line; the default of 2 would spread it.
      print(nlohmann::json{{"result", text}}, -1);
    } else {
      print(text);
    }
  }
  results_.clear();
  if (json_ && status != EXIT_DONE) {
    // With status 3 and no message told, the text is "no generator attached, or its device node
    // did not open".
    const std::string text = lastMessage_.empty() ? exitStatusMeaning(status) : lastMessage_;
    std::fprintf(err_, "%s\n", jsonText({{"error", text}, {"exitStatus", status}}).c_str());
    std::fflush(err_);
  }
  return status;
}

Console& console() {
  static Console plain(false);
  return installed ? *installed : plain;
}

// Scopes nest if they end in reverse order; the console must outlive its scope.
ConsoleScope::ConsoleScope(Console& console) : previous_(installed) {
  installed = &console;
}

ConsoleScope::~ConsoleScope() {
  installed = previous_;
}

}  // namespace cli

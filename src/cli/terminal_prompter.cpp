// Questions and messages on a terminal.
#include "cli/terminal_prompter.h"

#include <cctype>

namespace cli {
namespace {

// The titles of the messages that tell a command's success: its result.
bool isResultTitle(const std::string& title) {
  // Compared exactly, the padding spaces included: a title that differs by one space is shown
  // through message() instead of result().
  return title == " Done " || title == " Deleted " || title == "First Part Done";
}

std::string readLine(std::FILE* in) {
  std::string line;
  // c stays an int so that EOF differs from a 0xFF byte. End of input ends the line too, and a
  // closed input thus gives an empty answer, which isYes takes as no.
  for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in))
    line += static_cast<char>(c);
  return line;
}

bool isYes(std::string answer) {
  for (char& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Trailing white space goes, so "Yes\r" counts as yes. Leading space stays, and " y" is a no.
  while (!answer.empty() && std::isspace(static_cast<unsigned char>(answer.back())))
    answer.pop_back();
  return answer == "y" || answer == "yes";
}

}  // namespace

std::string terminalText(const std::string& text) {
  std::string result;
  std::size_t start = 0;
  // The bound includes text.size(), so the piece after a final newline, or an empty text, is still
  // handled; start then passes the size and ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    // Blank lines are dropped at the start and kept inside: "\nDone. \r\n\n" collects
    // "Done.\n\n\n" here, and the steps below cut it to "Done.".
    if (!(result.empty() && line.empty())) result += line + "\n";
    start = end + 1;
  }
  while (result.size() >= 2 && result.compare(result.size() - 2, 2, "\n\n") == 0) result.pop_back();
  if (!result.empty()) result.pop_back();  // the caller ends the line
  return result;
}

TerminalPrompter::TerminalPrompter(bool assumeYes, std::vector<std::string> files, bool interactive,
                                   Console& console, std::FILE* in)
    : assumeYes_(assumeYes),
      files_(std::move(files)),
      interactive_(interactive),
      console_(console),
      in_(in) {}

prompts::Answer TerminalPrompter::message(const std::string& text, const std::string& title,
                                          prompts::Icon, prompts::Buttons buttons) {
  if (buttons == prompts::Buttons::Ok) {
    if (isResultTitle(title)) {
      console_.result(terminalText(text));
    } else {
      console_.message(terminalText(text));
    }
    return prompts::Answer::Ok;
  }
  // With assumeYes_ the question is not even printed.
  if (assumeYes_) return prompts::Answer::Ok;
  const std::string question = terminalText(title) + ": " + terminalText(text);
  if (!interactive_) {
    console_.message(question);
    console_.message("Not confirmed: no terminal to ask (give --yes to go on).");
    // Without a terminal the answer is a refusal, so a script never confirms by accident.
    return prompts::Answer::Cancel;
  }
  // Someone is at the terminal: the question is for them, as plain text.
  console_.ask(question + "\nGo on? [y/N] ");
  return isYes(readLine(in_)) ? prompts::Answer::Ok : prompts::Answer::Cancel;
}

prompts::FileChoice TerminalPrompter::chooseFiles(const prompts::FileRequest&) {
  prompts::FileChoice choice;
  // Without files given beforehand the choice is not ok; otherwise each call returns the same
  // list.
  choice.ok = !files_.empty();
  choice.paths = files_;
  return choice;
}

prompts::TextAnswer TerminalPrompter::enterText(const std::string&, const std::string&,
                                                const std::string&) {
  return {};
}

prompts::ChoiceAnswer TerminalPrompter::chooseOne(const std::string&, const std::string&,
                                                  const std::vector<std::string>&, int) {
  return {};
}

}  // namespace cli

// vornctl's two outputs: standard output carries a command's results and
// nothing else; standard error carries what is said to the user (messages,
// questions, progress). With --json both carry JSON: results as the command
// gives them, each message as {"message": TEXT} on a line of its own, and a
// command that fails ends with {"error": TEXT, "exitStatus": N}. A progress
// bar's line is ended before anything else is written.
//
// Human output never passes a byte from outside (a generator's texts, file
// and node names, a network peer's reasons) to the terminal as it came: one
// rule, escapedText (common/escaped_text.h, which the window's display uses
// too), writes every control character (C0: U+0000 to U+001F, DEL: U+007F,
// C1: U+0080 to U+009F, whether as a byte or as UTF-8) and every byte that is
// not part of valid UTF-8 as \xNN (two lower-case hexadecimal digits), so
// that no such text can set the terminal's title, clear its screen, move its
// cursor or forge a line. What the console writes keeps only
// its own layout: line ends and tabs (Layout::Lines); a single outside text,
// such as a node's name or a generator's description, loses those too
// (Layout::OneLine). A backslash is left as it is: the escapes are for
// reading, not for parsing back. JSON output is JSON's own escaping.
#pragma once

#include <csignal>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace cli {

enum class Layout { Lines, OneLine };

// text with its control characters and stray bytes written as \xNN; with
// Layout::Lines "\n" and "\t" stay.
std::string escapedText(const std::string& text, Layout layout = Layout::OneLine);

class Console {
 public:
  explicit Console(bool json, std::FILE* out = stdout, std::FILE* err = stderr);

  bool json() const { return json_; }

  // A result on standard output at once: a text (a line end follows), or
  // JSON (indent as for nlohmann's dump).
  void print(const std::string& text);
  void print(const nlohmann::json& j, int indent = 2);
  // The result that a command's closing message tells ("Done copying
  // file(s)"): held until the command ends, then on standard output when it
  // ended well ({"result": TEXT} with --json), and as a message otherwise.
  void result(const std::string& text);
  // A message for the user, on standard error.
  void message(const std::string& text);
  // A question on the terminal, without a line end: the answer follows on it.
  void ask(const std::string& text);
  // The progress bar's line, drawn over the one before it.
  void drawProgress(const std::string& line);
  void endProgressLine();
  // Read by a signal handler: whether a progress line waits for its end.
  bool progressLineOpen() const { return lineOpen_ != 0; }

  // The end of the command with this exit status: the held results, and
  // with --json the error object of a failure (its text: the last message,
  // else what the status means). Returns status.
  int finish(int status);

 private:
  void writeMessage(const std::string& text);
  void writeLine(const std::string& line);

  bool json_;
  std::FILE* out_;
  std::FILE* err_;
  volatile std::sig_atomic_t lineOpen_ = 0;
  std::vector<std::string> results_;
  std::string lastMessage_;
};

// The console in use: the installed one, else a plain one on standard output
// and standard error.
Console& console();

// Installs a console for as long as the object lives.
class ConsoleScope {
 public:
  explicit ConsoleScope(Console& console);
  ~ConsoleScope();
  ConsoleScope(const ConsoleScope&) = delete;
  ConsoleScope& operator=(const ConsoleScope&) = delete;

 private:
  Console* previous_;
};

}  // namespace cli

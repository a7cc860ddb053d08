// A monitored run on a terminal: the poll cycle's display operations turned
// into one line per changed status (state, line, times, rows), or one JSON
// object per line for machines, and the syntax error the generator reports.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "run/display_queue.h"

namespace cli {

// What one status line tells.
struct RunStatus {
  std::string status;  // the status line's text, as the window shows it
  std::string total;   // time texts ("1h2m5s", "no estimate"), empty when none
  std::string remaining;
  std::string frequency[6];  // rows A to F, empty when the row shows nothing
  std::string duty[6];
  bool operator==(const RunStatus& other) const;
  bool operator!=(const RunStatus& other) const { return !(*this == other); }
};

// "1h2m5s" as seconds; none for any other text.
std::optional<long> secondsOf(const std::string& duration);

// The plain line: the status, the times and the rows that show something.
std::string statusLine(const RunStatus& status);
// The same as JSON: state, line, GRS and fast-frequency flags, times in
// seconds (null without an estimate), rows by letter; a status that is no
// run state (a link failure text) comes as state "error" with its message.
nlohmann::json statusJson(const RunStatus& status);

struct SyntaxError {
  long line = 0;
  std::string description;
};
// From the error page's text "Syntax error line N :\n   text   ...".
SyntaxError parseSyntaxError(const std::string& text);

class TerminalStatusSink : public StatusSink {
 public:
  TerminalStatusSink(bool json, std::FILE* out = stdout);

  void setFrequency(int row, const std::string& text) override;
  void setDuty(int row, const std::string& text) override;
  void setTimes(const std::string& total, const std::string& remaining) override;
  void setStatus(const std::string& text) override;
  void setError(const std::string* text) override;
  void clearAll() override;
  void showLine(long, long) override {}
  void endRun(int) override {}
  void setCleared(int) override {}
  void placeCaret(long) override {}
  // Prints the status when it changed since the last line printed.
  void post() override;

  // True once a line could not be written (the reader of the output went away).
  bool outputLost() const { return outputLost_; }
  // The last syntax error the run showed, if any.
  const std::optional<std::string>& syntaxError() const { return syntaxError_; }

 private:
  bool json_;
  std::FILE* out_;
  RunStatus current_;
  RunStatus printed_;
  bool anyPrinted_ = false;
  bool outputLost_ = false;
  std::optional<std::string> syntaxError_;
};

}  // namespace cli

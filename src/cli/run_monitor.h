// A monitored run on a terminal, fed from the samples the poll cycle hands
// over (never from display texts): one line per changed status on standard
// output (state, line, times, rows), or one JSON object per line for
// machines, each with its time stamp; failures of the line, the return of a
// lost generator and the syntax error the generator reports on standard
// error. It also keeps what the command needs to end the run: whether the
// generator was gone at the last failed poll, and whether an outage or a
// syntax error happened. The generator's texts (rows, a syntax error's
// description) are shown as displayedGeneratorText makes them.
#pragma once

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "run/poll_cycle.h"
#include "run/run_record.h"
#include "run/run_view.h"

namespace cli {

// "2026-12-13T18:12:05.250Z": UTC to the millisecond.
std::string isoTime(std::chrono::system_clock::time_point when);

// The plain line of a reply: the status line's text as the run's view has it
// after the sample, its times and the rows that show something ("Running
// line 2   total 0h1m0s  remaining 0h0m59s   A 1000.000 50.0%").
std::string statusLine(const RunSample& sample, const RunView& view);
// The same as JSON: time stamp, state, line and the GRS and fast-frequency
// flags, times in seconds (null without an estimate or while no values are
// shown), rows by letter with frequency in hertz and duty in percent as numbers.
nlohmann::json statusJson(const RunSample& sample, const RunView& view);
// The same for a sample seen on its own (the first of a run).
std::string statusLine(const RunSample& sample);
nlohmann::json statusJson(const RunSample& sample);
// "FILE:LINE: syntax error: TEXT", the form editors jump to (UTF-8).
std::string syntaxErrorLine(const std::string& file, const RunSample& sample);
// The one place where a JSON line is written out.
std::string jsonLine(const nlohmann::json& value);

class TerminalStatusSink : public SilentStatusSink {
 public:
  // file: the program file, named in a syntax error.
  TerminalStatusSink(bool json, std::string file, std::FILE* out = stdout, std::FILE* err = stderr);

  // The display operations have nothing to show here (see SilentStatusSink).
  // Prints what the sample tells, when it tells something new.
  void recordSample(const RunSample& sample) override;

  // True once a line could not be written (the reader of the output went away).
  bool outputLost() const { return outputLost_; }
  // The last failed poll found the generator gone (its node missing, the line hung up).
  bool generatorGone() const { return gone_; }
  // The generator was lost during the run and answered again.
  bool hadOutage() const { return hadOutage_; }
  // The generator reported a syntax error.
  bool sawSyntaxError() const { return sawSyntaxError_; }

 private:
  void print(std::FILE* to, const std::string& line);

  bool json_;
  std::string file_;
  // What the run's views show so far: the window's rules.
  RunView view_;
  std::FILE* out_;
  std::FILE* err_;
  std::string printed_;  // the last status printed, without its time stamp
  std::string failure_;  // the failure text printed in the current streak
  std::string syntaxError_;
  bool failing_ = false;
  bool gone_ = false;
  bool hadOutage_ = false;
  bool sawSyntaxError_ = false;
  bool outputLost_ = false;
};

}  // namespace cli

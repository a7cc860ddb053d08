// Status lines of a monitored run, from its samples.
#include "cli/run_monitor.h"

#include <cstdio>

#include "cli/console.h"
#include "cli/json_output.h"
#include "common/time_text.h"
#include "run/outage.h"
#include "run/status_reply.h"

namespace cli {
namespace {

const char* const ROW_NAMES[6] = {"A", "B", "C", "D", "E", "F"};

std::string trimmed(const char* text) {
  const std::string value(text);
  // Only spaces are cut. A field of nothing but spaces comes back empty, which is how statusLine
  // finds the rows it can leave out.
  const auto first = value.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

// A generator's text for a line on the terminal: control bytes escaped,
// then UTF-8.
std::string shown(const std::string& text) {
  return latin1ToUtf8(displayedGeneratorText(text));
}

bool showsRunningState(const RunSample& sample) {
  return (sample.flags & STATE_NO_VALUES) == 0;
}

bool hasEstimate(const RunSample& sample) {
  // Both zero stands for no estimate. A run at its very end, with a total but nothing remaining,
  // still has one.
  return sample.totalSeconds != 0 || sample.remainingSeconds != 0;
}

RunView viewOfSample(const RunSample& sample) {
  // Starts from an empty view, so nothing of earlier samples shows. recordSample passes the view
  // it carries along instead.
  return runView(sample, RunView{});
}

nlohmann::json numberOrNull(const std::optional<double>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

std::string isoTime(std::chrono::system_clock::time_point when) {
  return timeText(when, "%Y-%m-%dT%H:%M:%S", TimeZone::Utc, true) + "Z";
}

std::string statusLine(const RunSample& sample) {
  return statusLine(sample, viewOfSample(sample));
}

nlohmann::json statusJson(const RunSample& sample) {
  return statusJson(sample, viewOfSample(sample));
}

std::string statusLine(const RunSample& sample, const RunView& view) {
  std::string line = latin1ToUtf8(view.statusShown);
  if (sample.showsValues()) {
    const auto times = timeTexts(sample);
    line += "   total " + times.first + "  remaining " + times.second;
  }
  for (int row = 0; row < 6; ++row) {
    const std::string frequency = trimmed(sample.rows[row].frequency);
    const std::string duty = trimmed(sample.rows[row].duty);
    // A row is left out only when both fields are blank; a duty without a frequency still prints
    // its letter.
    if (frequency.empty() && duty.empty()) continue;
    line += std::string("   ") + ROW_NAMES[row] + " " + shown(frequency);
    if (!duty.empty()) line += " " + shown(duty) + "%";
  }
  return line;
}

nlohmann::json statusJson(const RunSample& sample, const RunView& view) {
  nlohmann::json j;
  j["time"] = isoTime(sample.wallTime);
  // Tested before the other states, so a sample that carries the syntax error flag reports the
  // error whatever else its flags say.
  if (sample.flags & STATE_SYNTAX_ERROR) {
    j["state"] = "Syntax error";
    j["line"] = sample.line;
    j["message"] = latin1ToUtf8(sample.note);
  } else if (showsRunningState(sample)) {
    j["state"] = "Running";
    j["line"] = sample.line;
    j["fastChangingFrequency"] = (sample.flags & STATE_FAST_FREQ) != 0;
  } else if ((sample.flags & STATE_NO_VALUES) == STATE_STOPPED) {
    // The state a program reads stays "Stopped"; why it ended is beside it.
    j["state"] = "Stopped";
    // Indexed by the numeric value of sample.end: the order here must follow that enumeration, and
    // a value added there needs its text here.
    const char* const ends[] = {"finished", "after an outage", "not by Vorn"};
    j["end"] = ends[static_cast<int>(sample.end)];
  } else {
    j["state"] = latin1ToUtf8(view.statusShown);
  }
  j["grs"] = (sample.flags & STATE_GRS) != 0;
  // Both conditions are needed: without an estimate the two zeros would read as a run of no
  // length, so null is written instead.
  const bool times = sample.showsValues() && hasEstimate(sample);
  j["total"] = times ? nlohmann::json(sample.totalSeconds) : nlohmann::json(nullptr);
  j["remaining"] = times ? nlohmann::json(sample.remainingSeconds) : nlohmann::json(nullptr);
  nlohmann::json rows = nlohmann::json::object();
  for (int row = 0; row < 6; ++row) {
    const std::optional<double> hertz = sample.hertz(row);
    const std::optional<double> duty = sample.dutyPercent(row);
    if (!hertz && !duty) continue;
    nlohmann::json values{{"frequency", numberOrNull(hertz)}};
    // A missing duty leaves its key out, while a missing frequency is written as null: a reader
    // finds "frequency" in every row listed.
    if (duty) values["duty"] = *duty;
    rows[ROW_NAMES[row]] = values;
  }
  j["rows"] = rows;
  return j;
}

std::string syntaxErrorLine(const std::string& file, const RunSample& sample) {
  const std::string text =
      sample.note.empty() ? "(the generator's description could not be read)" : shown(sample.note);
  return file + ":" + std::to_string(sample.line) + ": syntax error: " + text;
}

std::string jsonLine(const nlohmann::json& value) {
  return jsonText(value);
}

TerminalStatusSink::TerminalStatusSink(bool json, std::string file, std::FILE* out, std::FILE* err)
    : json_(json), file_(std::move(file)), out_(out), err_(err) {}

void TerminalStatusSink::print(std::FILE* to, const std::string& text) {
  // With --json a message on standard error is a JSON object too; a line
  // for people is one line, with the generator's bytes escaped.
  const std::string line = !json_       ? escapedText(text)
                           : to == err_ ? jsonText({{"message", text}})
                                        : text;
  // Flushed line by line, so that a reader on a pipe gets each status at once and a failed write
  // shows here, not some lines later. Only a failure on out_ sets outputLost_, which makes
  // runCommand stop the run; losing standard error does not.
  if (std::fprintf(to, "%s\n", line.c_str()) < 0 || std::fflush(to) != 0) {
    if (to == out_) outputLost_ = true;
  }
}

void TerminalStatusSink::recordSample(const RunSample& sample) {
  using Kind = RunSample::Kind;
  // Done before the kind is looked at: failed samples pass through the view too, and the next
  // status line is built on what they left in it.
  view_ = runView(sample, view_);
  if (sample.kind == Kind::Failed) {
    // A new streak forgets the old text, so a failure that returns after a good reply is told
    // again even when its wording is the same.
    if (!failing_) {
      failing_ = true;
      failure_.clear();
    }
    // Taken from each failed sample, also when its text is not printed again: giveUp picks its
    // message and exit status by the latest value.
    gone_ = sample.gone;
    // Once per failure in a row, not on every poll; never a value.
    if (sample.note != failure_) {
      failure_ = sample.note;
      print(err_, latin1ToUtf8(sample.note));
    }
    return;
  }
  if (sample.kind != Kind::Reply) return;  // the user's stop says so itself
  failing_ = false;
  gone_ = false;
  if (sample.outageEnded) {
    // Never reset: one outage marks the whole run, and runCommand reports it at the end unless a
    // syntax error was seen.
    hadOutage_ = true;
    print(err_, outageText(*sample.outageEnded));
  }
  if (sample.flags & STATE_SYNTAX_ERROR) {
    sawSyntaxError_ = true;
    const std::string line = syntaxErrorLine(file_, sample);
    // The same error may come with several polls; it is printed again only when its line number or
    // text differs.
    if (line != syntaxError_) {
      syntaxError_ = line;
      print(err_, line);
    }
    // The error is the result: no status line claims the run stopped.
    if (!json_) return;
  }
  nlohmann::json j;
  std::string shown;
  if (json_) {
    j = statusJson(sample, view_);
    nlohmann::json withoutTime = j;
    // The time stamp differs from poll to poll. Left in the comparison, it would make every poll
    // print a line though nothing had changed.
    withoutTime.erase("time");
    shown = jsonLine(withoutTime);
  } else {
    shown = statusLine(sample, view_);
  }
  // Compared with the last printed status only: a run going from one state to another and back
  // prints three lines.
  if (shown == printed_) return;
  printed_ = shown;
  // The object goes out with its time stamp, while printed_ keeps the form without it.
  print(out_, json_ ? jsonLine(j) : shown);
}

}  // namespace cli

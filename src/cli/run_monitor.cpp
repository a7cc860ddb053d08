// Status lines of a monitored run.
#include "cli/run_monitor.h"

#include <cstdlib>

#include "cli/json_output.h"

namespace cli {
namespace {

const char* const ROW_NAMES[6] = {"A", "B", "C", "D", "E", "F"};
const char* const RUN_STATES[] = {"Stopped", "Paused", "Hold", "Prog Pause"};

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

nlohmann::json seconds(const std::string& duration) {
  const std::optional<long> value = secondsOf(duration);
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

bool RunStatus::operator==(const RunStatus& other) const {
  for (int row = 0; row < 6; ++row) {
    if (frequency[row] != other.frequency[row] || duty[row] != other.duty[row]) return false;
  }
  return status == other.status && total == other.total && remaining == other.remaining;
}

std::optional<long> secondsOf(const std::string& duration) {
  const char* at = duration.c_str();
  long parts[3] = {};
  const char units[3] = {'h', 'm', 's'};
  for (int i = 0; i < 3; ++i) {
    char* end = nullptr;
    parts[i] = std::strtol(at, &end, 10);
    if (end == at || *end != units[i]) return std::nullopt;
    at = end + 1;
  }
  if (*at != '\0') return std::nullopt;
  return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

std::string statusLine(const RunStatus& status) {
  std::string line = status.status;
  if (!status.total.empty() || !status.remaining.empty())
    line += "   total " + status.total + "  remaining " + status.remaining;
  for (int row = 0; row < 6; ++row) {
    if (status.frequency[row].empty() && status.duty[row].empty()) continue;
    line += std::string("   ") + ROW_NAMES[row] + " " + status.frequency[row];
    if (!status.duty[row].empty()) line += " " + status.duty[row] + "%";
  }
  return line;
}

nlohmann::json statusJson(const RunStatus& status) {
  nlohmann::json j;
  std::string text = status.status;
  const bool grs = !text.empty() && text[0] == '*';
  if (grs) text.erase(0, 1);
  const std::string running = "Running";
  bool known = false;
  if (text.compare(0, running.size(), running) == 0) {
    j["state"] = running;
    const auto at = text.find("line ");
    j["line"] = at == std::string::npos ? nlohmann::json(nullptr)
                                        : nlohmann::json(std::atol(text.c_str() + at + 5));
    j["fastChangingFrequency"] = text.find("with fast changing freq") != std::string::npos;
    known = true;
  } else {
    for (const char* state : RUN_STATES) {
      if (text == state) {
        j["state"] = state;
        known = true;
      }
    }
  }
  if (!known) {
    j["state"] = "error";
    j["message"] = status.status;
  }
  j["grs"] = grs;
  j["total"] = seconds(status.total);
  j["remaining"] = seconds(status.remaining);
  nlohmann::json rows = nlohmann::json::object();
  for (int row = 0; row < 6; ++row) {
    if (status.frequency[row].empty() && status.duty[row].empty()) continue;
    nlohmann::json values{{"frequency", status.frequency[row]}};
    if (!status.duty[row].empty()) values["duty"] = status.duty[row];
    rows[ROW_NAMES[row]] = values;
  }
  j["rows"] = rows;
  return j;
}

SyntaxError parseSyntaxError(const std::string& text) {
  SyntaxError error;
  const std::string head = "Syntax error line ";
  if (text.compare(0, head.size(), head) != 0) {
    error.description = text;
    return error;
  }
  error.line = std::atol(text.c_str() + head.size());
  const std::string lead = ":\n   ";
  const std::string tail = "   ...";
  const auto start = text.find(lead);
  if (start == std::string::npos) return error;
  std::string rest = text.substr(start + lead.size());
  if (rest.size() >= tail.size() && rest.compare(rest.size() - tail.size(), tail.size(), tail) == 0)
    rest.erase(rest.size() - tail.size());
  error.description = rest;
  return error;
}

TerminalStatusSink::TerminalStatusSink(bool json, std::FILE* out) : json_(json), out_(out) {}

void TerminalStatusSink::setFrequency(int row, const std::string& text) {
  if (row >= 0 && row < 6) current_.frequency[row] = trimmed(text);
}

void TerminalStatusSink::setDuty(int row, const std::string& text) {
  if (row >= 0 && row < 6) current_.duty[row] = trimmed(text.substr(0, 4));
}

void TerminalStatusSink::setTimes(const std::string& total, const std::string& remaining) {
  current_.total = trimmed(total);
  current_.remaining = trimmed(remaining);
}

void TerminalStatusSink::setStatus(const std::string& text) {
  current_.status = text;
}

void TerminalStatusSink::setError(const std::string* text) {
  if (text) syntaxError_ = *text;
}

void TerminalStatusSink::clearAll() {
  for (int row = 0; row < 6; ++row) {
    current_.frequency[row].clear();
    current_.duty[row].clear();
  }
  current_.total.clear();
  current_.remaining.clear();
}

void TerminalStatusSink::post() {
  if (current_.status.empty() || (anyPrinted_ && current_ == printed_)) return;
  const std::string line = json_ ? jsonText(statusJson(current_)) : statusLine(current_);
  if (std::fprintf(out_, "%s\n", line.c_str()) < 0 || std::fflush(out_) != 0) outputLost_ = true;
  printed_ = current_;
  anyPrinted_ = true;
}

}  // namespace cli

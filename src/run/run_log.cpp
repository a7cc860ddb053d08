// The run log and its CSV text.
#include "run/run_log.h"

#include <cstdio>
#include <ctime>
#include <sstream>

namespace {

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> result;
  for (std::string word; in >> word;) result.push_back(word);
  return result;
}

std::string localTime(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  std::tm parts{};
  localtime_r(&seconds, &parts);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  char full[48];
  std::snprintf(full, sizeof full, "%s.%03d", text, static_cast<int>(millis < 0 ? 0 : millis));
  return full;
}

bool sameShown(const RunLogEntry& a, const RunLogEntry& b) {
  if (a.status != b.status) return false;
  for (int row = 0; row < 6; ++row)
    if (a.rows[row] != b.rows[row]) return false;
  return true;
}

}  // namespace

std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

void RunLog::add(const RunLogEntry& entry) {
  if (!entries_.empty() && sameShown(entries_.back(), entry)) return;
  entries_.push_back(entry);
}

std::string RunLog::csv() const {
  std::string text = "time,status,A Hz,A duty %,B Hz,B duty %,C Hz,D Hz,E Hz,F Hz,F duty %\n";
  // Rows A, B and F carry a duty; the others only a frequency.
  const bool hasDuty[6] = {true, true, false, false, false, true};
  for (const RunLogEntry& entry : entries_) {
    text += localTime(entry.when) + "," + csvField(entry.status);
    for (int row = 0; row < 6; ++row) {
      // The row as shown: its letter, then its frequency and duty if any.
      const std::vector<std::string> shown = words(entry.rows[row]);
      text += "," + csvField(shown.size() > 1 ? shown[1] : std::string());
      if (hasDuty[row]) text += "," + csvField(shown.size() > 2 ? shown[2] : std::string());
    }
    text += "\n";
  }
  return text;
}

// The run log's CSV text.
#include "run/run_log.h"

#include <cstdio>
#include <ctime>

namespace {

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

std::string trimmed(const char* text) {
  std::string value(text);
  const auto first = value.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return value.substr(first, value.find_last_not_of(' ') - first + 1);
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

std::string runLogCsv(const RunRecord& record) {
  std::string text =
      "time,status,A Hz,A duty %,B Hz,B duty %,C Hz,D Hz,E Hz,F Hz,F duty %,outage\n";
  // Rows A, B and F carry a duty; the others only a frequency.
  const bool hasDuty[6] = {true, true, false, false, false, true};
  for (const RunSample& sample : record.samples()) {
    text += localTime(sample.wallTime) + "," + csvField(latin1ToUtf8(sample.statusText()));
    for (int row = 0; row < 6; ++row) {
      text += "," + csvField(latin1ToUtf8(trimmed(sample.rows[row].frequency)));
      if (hasDuty[row]) text += "," + csvField(latin1ToUtf8(trimmed(sample.rows[row].duty)));
    }
    // The answer that ended an outage says when the generator was lost.
    text += ",";
    if (sample.outageEnded) text += "lost at " + localTime(sample.outageEnded->lostAt);
    text += "\n";
  }
  return text;
}

// The run log's CSV text.
#include "run/run_log.h"

#include "common/time_text.h"

namespace {

std::string localTime(std::chrono::system_clock::time_point when) {
  return timeText(when, "%Y-%m-%d %H:%M:%S", TimeZone::Local, true);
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

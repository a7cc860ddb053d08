// The run log's CSV text: header, the rows split into frequency and duty,
// quoting, and repeated entries left out.
#include "run/run_log.h"

#include <gtest/gtest.h>

namespace {

RunLogEntry entry(const std::string& status, const std::string& a, const std::string& f = "F") {
  RunLogEntry e;
  e.when = std::chrono::system_clock::time_point{};
  e.status = status;
  e.rows[0] = a;
  e.rows[1] = "B";
  e.rows[2] = "C    300.000";
  e.rows[3] = "D";
  e.rows[4] = "E";
  e.rows[5] = f;
  return e;
}

TEST(RunLog, Csv) {
  RunLog log;
  log.add(entry("Running  line 2", "A    1000.000        50.0"));
  log.add(entry("Running  line 2", "A    1000.000        50.0"));  // nothing new: left out
  log.add(entry("Running  line 3", "A    2000.000        25.0", "F    600.000         75.0"));
  log.add(entry("Stopped", "A"));
  const std::string csv = log.csv();
  const std::string header =
      "time,status,A Hz,A duty %,B Hz,B duty %,C Hz,D Hz,E Hz,F Hz,F duty %\n";
  ASSERT_EQ(csv.substr(0, header.size()), header);
  // Time stamps in local time; compare what follows them.
  std::vector<std::string> lines;
  for (std::size_t at = header.size(); at < csv.size();) {
    const std::size_t end = csv.find('\n', at);
    const std::string line = csv.substr(at, end - at);
    EXPECT_EQ(line.size() > 24 ? line[23] : ' ', ',') << line;  // "YYYY-MM-DD hh:mm:ss.mmm,"
    lines.push_back(line.substr(24));
    at = end + 1;
  }
  const std::vector<std::string> expected = {
      "Running  line 2,1000.000,50.0,,,300.000,,,,",
      "Running  line 3,2000.000,25.0,,,300.000,,,600.000,75.0",
      "Stopped,,,,,300.000,,,,",
  };
  EXPECT_EQ(lines, expected);
  log.clear();
  EXPECT_EQ(log.csv(), header);
}

TEST(RunLog, CsvField) {
  EXPECT_EQ(csvField("plain text"), "plain text");
  EXPECT_EQ(csvField("a,b"), "\"a,b\"");
  EXPECT_EQ(csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(csvField("two\nlines"), "\"two\nlines\"");
}

}  // namespace

// The record of a monitored run and its run log: the first sample is always
// kept, later ones only when they show something new, a sample of another
// run is not taken, the end closes the record; and the CSV text with its
// header, the rows split into frequency and duty, failures and quoting.
#include "run/run_log.h"

#include <gtest/gtest.h>

#include <ctime>

#include "run/run_record.h"
#include "run/status_reply.h"

namespace {

using Steady = std::chrono::steady_clock;

RunSample reply(unsigned run, std::uint16_t line, const std::string& hzA, double at,
                std::uint8_t flags = 0) {
  RunSample s;
  s.run = run;
  s.flags = flags;
  s.line = line;
  s.totalSeconds = 60;
  s.remainingSeconds = 60 - static_cast<std::uint32_t>(at);
  s.at = Steady::time_point{} + std::chrono::milliseconds(static_cast<long>(at * 1000));
  if (s.showsValues()) {
    s.rows[0].set(hzA, "50.0");
    s.rows[2].set("300.000", "");
  }
  return s;
}

RunSample failed(unsigned run, const std::string& text, double at) {
  RunSample s;
  s.run = run;
  s.kind = RunSample::Kind::Failed;
  s.note = text;
  s.at = Steady::time_point{} + std::chrono::milliseconds(static_cast<long>(at * 1000));
  return s;
}

TEST(RunRecord, KeepsWhatIsNewFromTheFirstReplyToTheEnd) {
  RunRecord record(2, Steady::time_point{}, {});
  EXPECT_FALSE(record.add(reply(1, 2, "1000.000", 0.1)));  // the last run's
  EXPECT_TRUE(record.add(reply(2, 2, "1000.000", 0.25)));
  EXPECT_TRUE(record.add(reply(2, 2, "1000.000", 0.5)));  // only the times moved on
  EXPECT_TRUE(record.add(failed(2, "USB: Could not read all bytes", 0.75)));
  EXPECT_TRUE(record.add(failed(2, "USB: Could not read all bytes", 1.0)));
  EXPECT_TRUE(record.add(reply(2, 3, "2000.000", 1.25)));
  EXPECT_EQ(record.samples().size(), 3u);
  EXPECT_DOUBLE_EQ(record.secondsAt(record.lastAt()), 1.25);
  EXPECT_FALSE(record.closed());
  EXPECT_TRUE(record.add(reply(2, 3, "", 1.5, STATE_STOPPED)));
  EXPECT_TRUE(record.closed());
  EXPECT_FALSE(record.add(reply(2, 3, "2000.000", 1.75)));
  EXPECT_EQ(record.samples().size(), 4u);

  // A new run whose first reply shows what the last one ended with is
  // recorded all the same.
  RunRecord next(3, Steady::time_point{}, {});
  EXPECT_TRUE(next.add(reply(3, 3, "", 0.25, STATE_STOPPED)));
  EXPECT_EQ(next.samples().size(), 1u);
}

TEST(RunRecord, SamplesTellTheirStatusAndValues) {
  RunSample running = reply(1, 12, "1000.000", 0, STATE_GRS | STATE_FAST_FREQ);
  EXPECT_EQ(running.statusText(), "*Running line 12 with fast changing freq");
  EXPECT_EQ(running.hertz(0), 1000.0);
  EXPECT_EQ(running.dutyPercent(0), 50.0);
  EXPECT_EQ(running.hertz(1), std::nullopt);
  EXPECT_EQ(running.dutyPercent(2), std::nullopt);
  const std::pair<std::uint8_t, const char*> states[] = {{STATE_STOPPED, "Stopped"},
                                                         {STATE_STOPPED | STATE_PAUSED, "Paused"},
                                                         {STATE_PROG_PAUSE, "Prog Pause"},
                                                         {STATE_PAUSED | STATE_HOLD, "Hold"},
                                                         {STATE_SYNTAX_ERROR, "Syntax error"}};
  for (const auto& [flags, text] : states) {
    EXPECT_EQ(reply(1, 2, "1.000", 0, flags).statusText(), text) << int(flags);
  }
  EXPECT_FALSE(reply(1, 2, "1.000", 0, STATE_PAUSED).showsValues());
  EXPECT_TRUE(reply(1, 2, "1.000", 0, STATE_HOLD).showsValues());
  EXPECT_EQ(failed(1, "Cannot open device file", 0).statusText(), "Cannot open device file");
}

TEST(RunLog, Csv) {
  RunRecord record(1, Steady::time_point{}, {});
  record.add(reply(1, 2, "1000.000", 0.25));
  record.add(reply(1, 2, "1000.000", 0.5));  // nothing new: left out
  RunSample third = reply(1, 3, "2000.000", 0.75);
  third.rows[5].set("600.000", "75.0");
  record.add(third);
  record.add(failed(1, "Invalid reply: row A frequency not a number", 1.0));
  record.add(reply(1, 3, "", 1.25, STATE_STOPPED));
  const std::string csv = runLogCsv(record);
  const std::string header =
      "time,status,A Hz,A duty %,B Hz,B duty %,C Hz,D Hz,E Hz,F Hz,F duty %,outage\n";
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
      "Running  line 2,1000.000,50.0,,,300.000,,,,,",
      "Running  line 3,2000.000,50.0,,,300.000,,,600.000,75.0,",
      "Invalid reply: row A frequency not a number,,,,,,,,,,",
      "Stopped,,,,,,,,,,",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(runLogCsv(RunRecord(2, Steady::time_point{}, {})), header);
}

// Each outage the record knows is in the log: the answer that ended it
// carries, in the last column, when the generator was lost; the end seen
// after it says so in its status.
TEST(RunLog, CsvTellsTheOutages) {
  const auto wall = std::chrono::system_clock::from_time_t(1'800'000'000);
  RunRecord record(1, Steady::time_point{}, wall);
  RunSample first = reply(1, 2, "1000.000", 0.25);
  first.wallTime = wall;
  record.add(first);
  RunSample lost = failed(1, "Cannot open device file", 0.5);
  lost.gone = true;
  record.add(lost);
  RunSample back = reply(1, 2, "1000.000", 9.0);
  back.outageEnded = Outage{wall + std::chrono::milliseconds(500), wall + std::chrono::seconds(9)};
  record.add(back);
  RunSample stopped = reply(1, 2, "", 9.25, STATE_STOPPED);
  stopped.outageEnded = back.outageEnded;
  stopped.end = RunSample::End::AfterOutage;
  record.add(stopped);
  const std::string csv = runLogCsv(record);
  const std::string header =
      "time,status,A Hz,A duty %,B Hz,B duty %,C Hz,D Hz,E Hz,F Hz,F duty %,outage\n";
  ASSERT_EQ(csv.substr(0, header.size()), header);
  std::vector<std::string> lines;
  for (std::size_t at = header.size(); at < csv.size();) {
    const std::size_t end = csv.find('\n', at);
    lines.push_back(csv.substr(at + 24, end - at - 24));
    at = end + 1;
  }
  std::time_t seconds = 1'800'000'000;
  std::tm parts{};
  localtime_r(&seconds, &parts);
  char lostAt[40];
  std::strftime(lostAt, sizeof lostAt, "%Y-%m-%d %H:%M:%S.500", &parts);
  const std::vector<std::string> expected = {
      "Running  line 2,1000.000,50.0,,,300.000,,,,,",
      "Cannot open device file,,,,,,,,,,",
      "Running  line 2,1000.000,50.0,,,300.000,,,,,lost at " + std::string(lostAt),
      "Stopped after an outage,,,,,,,,,,lost at " + std::string(lostAt),
  };
  EXPECT_EQ(lines, expected);
}

TEST(RunLog, CsvField) {
  EXPECT_EQ(csvField("plain text"), "plain text");
  EXPECT_EQ(csvField("a,b"), "\"a,b\"");
  EXPECT_EQ(csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(csvField("two\nlines"), "\"two\nlines\"");
}

}  // namespace

// The stand-in program language and its run on a clock the test moves.
#include "sim/program_run.h"

#include <gtest/gtest.h>

#include "pty_client.h"

namespace vornsim {
namespace {

using Clock = ProgramRun::Clock;
using std::chrono::milliseconds;

// Goes through text() so that the parser gets the same NUL-terminated bytes that a program block
// carries.
Program parse(const std::string& s) {
  return parseProgram(simtest::text(s));
}

TEST(ProgramParse, SyntaxErrors) {
  struct Case {
    const char* text;
    int line;
    const char* error;
  } cases[] = {
      {"1000\nfoo 3\n", 2, "unknown word 'foo'"}, {"\n\n12a\n", 3, "bad number '12a'"},
      {"dwell x\n", 1, "bad number 'x'"},         {"dwell\n", 1, "missing number after 'dwell'"},
      {"duty 101\n", 1, "bad number '101'"},      {"1000 2000\n", 1, "unknown word '2000'"},
      {"chan g 10\n", 1, "unknown word 'g'"},     {"backfreq a 10\n", 1, "unknown word 'a'"},
      {"program c\n", 1, "unknown word 'c'"},     {"sweep 1 2\n", 1, "missing number after '2'"},
      {"1.2.3\n", 1, "bad number '1.2.3'"},       {"-5\n", 1, "unknown word '-5'"},
  };
  for (const auto& c : cases) {
    Program p = parse(c.text);
    EXPECT_EQ(p.errorLine, c.line) << c.text;
    EXPECT_EQ(p.errorText, c.error) << c.text;
    // An error discards the steps already parsed: "1000\nfoo 3\n" has a good first line and still
    // yields none.
    EXPECT_TRUE(p.steps.empty()) << c.text;
  }
}

TEST(ProgramParse, StepsCarryTheSettingsInForce) {
  Program p = parse(
      "dwell 2\r\n"        // 1  "\r" at a line end is ignored
      "\t duty 20 \n"      // 2
      "backfreq b 5 30\n"  // 3
      "chan c 7.83\n"      // 4
      "chan f 100 25\n"    // 5
      "grs\n"              // 6
      "1000\n"             // 7  timed
      "\n"                 // 8
      "program b\n"        // 9
      "duty 75\n"          // 10
      "440\n"              // 11 timed
      "program a\n"        // 12
      "sweep 10 20 4\n"    // 13 timed
      "pause 1.5\n");      // 14 timed
  ASSERT_EQ(p.errorLine, 0) << p.errorText;
  // Fourteen lines give four steps. Only frequencies, sweeps and pauses take time; the other lines
  // change settings that later steps copy.
  ASSERT_EQ(p.steps.size(), 4u);
  const Step& tone = p.steps[0];
  EXPECT_EQ(tone.line, 7);
  EXPECT_DOUBLE_EQ(tone.seconds, 2.0);
  EXPECT_TRUE(tone.grs);
  EXPECT_DOUBLE_EQ(tone.a.hz, 1000.0);
  EXPECT_DOUBLE_EQ(tone.a.duty, 20.0);
  // backfreq gives row B a frequency of 5 and a duty of 30 without making it the row that plain
  // frequency lines set.
  EXPECT_TRUE(tone.b.on);
  EXPECT_DOUBLE_EQ(tone.b.hz, 5.0);
  EXPECT_DOUBLE_EQ(tone.b.duty, 30.0);
  EXPECT_DOUBLE_EQ(tone.c.hz, 7.83);
  EXPECT_DOUBLE_EQ(tone.f.duty, 25.0);
  const Step& rowB = p.steps[1];
  EXPECT_EQ(rowB.line, 11);
  EXPECT_FALSE(rowB.grs);  // only the next frequency line
  // "program b" sends the plain frequency and the duty to row B and leaves row A off until
  // "program a".
  EXPECT_FALSE(rowB.a.on);
  EXPECT_DOUBLE_EQ(rowB.b.hz, 440.0);
  EXPECT_DOUBLE_EQ(rowB.b.duty, 75.0);
  EXPECT_EQ(p.steps[2].kind, StepKind::Sweep);
  EXPECT_DOUBLE_EQ(p.steps[2].a.duty, 20.0);  // row A's duty is back
  EXPECT_EQ(p.steps[3].kind, StepKind::Pause);
  // The dwell of 2 applies to the two frequency lines; the sweep and the pause bring their own 4
  // and 1.5, for 9.5 in all.
  EXPECT_DOUBLE_EQ(p.totalSeconds, 2 + 2 + 4 + 1.5);
}

TEST(ProgramParse, TextEndsAtNul) {
  simtest::Bytes payload = simtest::text("1000\n");
  payload.push_back('x');  // after the NUL: not part of the program
  Program p = parseProgram(payload);
  EXPECT_EQ(p.errorLine, 0);
  // Had the x been read, it would have been an unknown word, and an error leaves no steps.
  EXPECT_EQ(p.steps.size(), 1u);
}

// Drives a ProgramRun without sleeping: the run takes the time as an argument, so at() asks for
// the status at a chosen number of milliseconds after t0. The tests only ever move forward, since
// pause, hold and skip change the run from the moment they are given.
class ProgramRunTest : public ::testing::Test {
 protected:
  RunStatus at(int ms) { return run.status(t0 + milliseconds(ms)); }
  Clock::time_point t0 = Clock::now();
  ProgramRun run;
};

TEST_F(ProgramRunTest, TimesLinesAndEnd) {
  EXPECT_EQ(at(0).flags, kStateStopped);  // nothing started yet
  run.start(parse("dwell 2\n100\n200\npause 1\nsweep 10 20 2\n"), 1.0, t0);
  EXPECT_EQ(at(0).totalTime, 7u);
  EXPECT_EQ(at(0).remainingTime, 7u);
  EXPECT_EQ(at(0).line, 2);
  EXPECT_EQ(at(0).flags, 0);
  EXPECT_DOUBLE_EQ(at(0).a.hz, 100.0);
  EXPECT_EQ(at(2500).line, 3);
  EXPECT_EQ(at(2500).remainingTime, 5u);  // 4.5 s left, rounded up
  EXPECT_EQ(at(4200).flags, kStateProgPause);
  EXPECT_FALSE(at(4200).a.on);
  RunStatus sweep = at(6000);
  EXPECT_EQ(sweep.line, 5);
  EXPECT_EQ(sweep.flags, kStateFastFreq);
  // One second into a sweep of two is half way, and the sweep is linear: 10 + (20 - 10) / 2 = 15.
  EXPECT_DOUBLE_EQ(sweep.a.hz, 15.0);
  EXPECT_TRUE(run.running(t0 + milliseconds(6999)));
  // The end is exclusive: 7000 ms is the first moment at which the run is over.
  EXPECT_FALSE(run.running(t0 + milliseconds(7000)));
  EXPECT_EQ(at(7000).flags, kStateStopped);
  EXPECT_EQ(at(7000).remainingTime, 0u);
}

TEST_F(ProgramRunTest, TimeScaleSpeedsUp) {
  run.start(parse("dwell 10\n1\n2\n"), 100.0, t0);
  EXPECT_EQ(at(150).line, 3);  // 15 program seconds
  EXPECT_EQ(at(150).remainingTime, 5u);
  // 200 ms at scale 100 are 20 program seconds, exactly the two dwells.
  EXPECT_EQ(at(200).flags, kStateStopped);
}

TEST_F(ProgramRunTest, PauseHoldAndSkip) {
  run.start(parse("dwell 2\n100\n200\n300\n"), 1.0, t0);
  run.togglePause(t0 + milliseconds(500));
  RunStatus paused = at(5000);
  EXPECT_EQ(paused.flags, kStatePaused);
  EXPECT_EQ(paused.line, 2);
  EXPECT_FALSE(paused.a.on);
  EXPECT_EQ(paused.remainingTime, 6u);  // time stood still at 5.5 s left
  run.togglePause(t0 + milliseconds(5000));
  EXPECT_EQ(at(6000).line, 2);  // 1.5 s of program time done

  run.toggleHold(t0 + milliseconds(6000));
  RunStatus held = at(20000);
  EXPECT_EQ(held.flags, kStateHold);
  EXPECT_EQ(held.line, 2);
  EXPECT_TRUE(held.a.on);  // the line keeps running
  // Releasing the hold continues from the same 1.5 s, although 14 s have gone by.
  run.toggleHold(t0 + milliseconds(20000));

  run.skip(t0 + milliseconds(20000));  // from 1.5 s to the start of line 3 at 2 s
  EXPECT_EQ(at(20000).line, 3);
  // A skip jumps program time forward to 2 s, so the unused half second is lost and 6 - 2 = 4 s
  // remain.
  EXPECT_EQ(at(20000).remainingTime, 4u);
  run.skip(t0 + milliseconds(20000));
  run.skip(t0 + milliseconds(20000));  // past the last line: the run is over
  EXPECT_EQ(at(20000).flags, kStateStopped);
  run.togglePause(t0 + milliseconds(20000));  // controls after the end change nothing
  EXPECT_EQ(at(20000).flags, kStateStopped);
}

TEST_F(ProgramRunTest, SyntaxErrorStopsAtOnceAndStopClearsIt) {
  // The parsed program has an error and no steps, and start() accepts it: the fault is reported
  // through the status instead.
  run.start(parse("1000\nbogus\n"), 1.0, t0);
  RunStatus s = at(0);
  EXPECT_EQ(s.flags, kStateStopped | kStateSyntaxError);
  // With a syntax error the line field names the faulty line, not a running one.
  EXPECT_EQ(s.line, 2);
  EXPECT_EQ(run.syntaxErrorText(), "unknown word 'bogus'");
  run.stop(t0);
  // Stopping removes the error flag and leaves plain stopped.
  EXPECT_EQ(at(0).flags, kStateStopped);
}

TEST_F(ProgramRunTest, StopEndsARun) {
  run.start(parse("1000\n"), 1.0, t0);
  // Stopping takes effect at the time given, and the checks look 100 ms later.
  run.stop(t0 + milliseconds(100));
  EXPECT_FALSE(run.running(t0 + milliseconds(200)));
  EXPECT_EQ(at(200).flags, kStateStopped);
}

TEST_F(ProgramRunTest, GrsFlagOnItsLineOnly) {
  run.start(parse("dwell 1\ngrs\n100\n200\n"), 1.0, t0);
  // 0.5 s lies in the first frequency after grs and 1.5 s in the second; the grs line itself takes
  // no time.
  EXPECT_EQ(at(500).flags, kStateGrs);
  EXPECT_EQ(at(1500).flags, 0);
}

}  // namespace
}  // namespace vornsim

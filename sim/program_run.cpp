// The stand-in program language: one command per line, timed lines become
// steps, and a run walks the steps on the monotonic clock.
#include "sim/program_run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace vornsim {

namespace {

// Turns program text into timed steps and works out what a run of them shows at a given moment.
// parseProgram hands each line to a LineParser; setting lines change a shared Settings, and timed
// lines copy what they need from it into a Step, so later settings leave earlier steps alone.
// ProgramRun keeps its position as base_ plus the scaled clock time since since_. Calls that
// change pace or position first settle that time into base_, and status() derives the step and
// outputs from the position, without a timer.
bool parseNumber(const std::string& word, double& value) {
  // Decimal with an optional fraction; no sign, no exponent.
  size_t digits = 0, dots = 0;
  for (char ch : word) {
    if (ch >= '0' && ch <= '9') {
      ++digits;
    } else if (ch == '.') {
      ++dots;
    } else {
      return false;
    }
  }
  // "5." and ".5" pass; "." has no digit and "1.2.3" has too many dots.
  if (digits == 0 || dots > 1) return false;
  value = std::strtod(word.c_str(), nullptr);
  return true;
}

// Decides which error a bad first word gets: "1x" goes on to parseNumber and is a "bad number",
// while "-5" is an "unknown word".
bool looksNumeric(const std::string& word) {
  return !word.empty() && ((word[0] >= '0' && word[0] <= '9') || word[0] == '.');
}

std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (char ch : line) {
    if (ch == ' ' || ch == '\t') {
      // Runs of blanks add no empty words, so "dwell   2" still has its number at index 1.
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Settings in force while the program text is read line by line.
struct Settings {
  double dwell = 3.0;
  double dutyA = 50.0;
  double dutyB = 50.0;
  bool rowB = false;  // "program b": frequency lines drive row B
  ChannelOutput backB, c, d, e, f;
  bool grsNext = false;
};

// Reads one line; it keeps references to the program and the settings, so both must outlive it.
class LineParser {
 public:
  LineParser(Program& program, Settings& settings, int line, std::vector<std::string> words)
      : program_(program), s_(settings), line_(line), words_(std::move(words)) {}

  // False with the program's error set when the line is not understood.
  bool parse() {
    // A blank line is accepted, and the caller has already counted it for the line numbers.
    if (words_.empty()) return true;
    const std::string& w = words_[0];
    double v = 0.0;
    if (looksNumeric(w)) {
      if (!parseNumber(w, v)) return fail("bad number '" + w + "'");
      if (!noMore(1)) return false;
      addTone(v);
      return true;
    }
    // The last program line picks the row, so "program b" has to come before a duty meant for row
    // B.
    if (w == "duty") {
      if (!percent(1, v) || !noMore(2)) return false;
      (s_.rowB ? s_.dutyB : s_.dutyA) = v;
      return true;
    }
    if (w == "dwell") {
      if (!number(1, v) || !noMore(2)) return false;
      s_.dwell = v;
      return true;
    }
    if (w == "backfreq") {
      if (!word(1, "b")) return false;
      double duty = 50.0;
      if (!number(2, v)) return false;
      // The duty is optional: "backfreq b 100" gives 100 Hz at a duty of 50.
      if (words_.size() > 3 && !percent(3, duty)) return false;
      if (!noMore(4)) return false;
      s_.backB = ChannelOutput{true, v, duty};
      return true;
    }
    if (w == "program") {
      if (words_.size() < 2) return fail("missing word after 'program'");
      if (words_[1] != "a" && words_[1] != "b") return fail("unknown word '" + words_[1] + "'");
      if (!noMore(2)) return false;
      s_.rowB = words_[1] == "b";
      return true;
    }
    if (w == "chan") return parseChannel();
    if (w == "sweep") {
      double to = 0.0, seconds = 0.0;
      if (!number(1, v) || !number(2, to) || !number(3, seconds) || !noMore(4)) return false;
      Step step = baseStep(StepKind::Sweep, seconds);
      // A sweep drives row A even after "program b"; row B keeps its backfreq output.
      step.a = ChannelOutput{true, v, s_.dutyA};
      step.sweepTo = to;
      add(step);
      return true;
    }
    if (w == "pause") {
      if (!number(1, v) || !noMore(2)) return false;
      // Built without baseStep, so every row stays off during a pause.
      Step step;
      step.line = line_;
      step.kind = StepKind::Pause;
      step.seconds = v;
      add(step);
      return true;
    }
    if (w == "grs") {
      if (!noMore(1)) return false;
      s_.grsNext = true;
      return true;
    }
    return fail("unknown word '" + w + "'");
  }

 private:
  bool fail(const std::string& text) {
    program_.errorLine = line_;
    program_.errorText = text;
    return false;
  }
  bool number(size_t i, double& v) {
    // The index i - 1 is valid because callers check the words from the front and stop at the
    // first failure.
    if (i >= words_.size()) return fail("missing number after '" + words_[i - 1] + "'");
    if (!parseNumber(words_[i], v)) return fail("bad number '" + words_[i] + "'");
    return true;
  }
  bool percent(size_t i, double& v) {
    if (!number(i, v)) return false;
    // No lower limit is needed, since parseNumber accepts no sign.
    if (v > 100.0) return fail("bad number '" + words_[i] + "'");
    return true;
  }
  bool word(size_t i, const char* expected) {
    if (i >= words_.size()) return fail("missing word after '" + words_[i - 1] + "'");
    if (words_[i] != expected) return fail("unknown word '" + words_[i] + "'");
    return true;
  }
  // Here n is how many words the command may have, so words_[n] is the first one too many.
  bool noMore(size_t n) {
    if (words_.size() > n) return fail("unknown word '" + words_[n] + "'");
    return true;
  }
  bool parseChannel() {
    if (words_.size() < 2) return fail("missing word after 'chan'");
    const std::string& row = words_[1];
    double v = 0.0;
    if (row == "c" || row == "d" || row == "e") {
      if (!number(2, v) || !noMore(3)) return false;
      ChannelOutput& out = row == "c" ? s_.c : row == "d" ? s_.d : s_.e;
      out = ChannelOutput{true, v, 50.0};
      return true;
    }
    if (row == "f") {
      double duty = 50.0;
      if (!number(2, v)) return false;
      if (words_.size() > 3 && !percent(3, duty)) return false;
      if (!noMore(4)) return false;
      s_.f = ChannelOutput{true, v, duty};
      return true;
    }
    return fail("unknown word '" + row + "'");
  }
  Step baseStep(StepKind kind, double seconds) {
    Step step;
    step.line = line_;
    step.kind = kind;
    step.seconds = seconds;
    step.b = s_.backB;
    step.c = s_.c;
    step.d = s_.d;
    step.e = s_.e;
    step.f = s_.f;
    return step;
  }
  void addTone(double hz) {
    Step step = baseStep(StepKind::Tone, s_.dwell);
    if (s_.rowB) {
      // Replaces the backfreq output for this step only; s_.backB stays for later sweeps and row A
      // tones.
      step.b = ChannelOutput{true, hz, s_.dutyB};
    } else {
      step.a = ChannelOutput{true, hz, s_.dutyA};
    }
    // The first tone after "grs" uses up the mark; a sweep or pause in between leaves it waiting.
    step.grs = s_.grsNext;
    s_.grsNext = false;
    add(step);
  }
  void add(const Step& step) {
    program_.steps.push_back(step);
    // Must stay the sum of all steps, as running() takes it for the end of the program.
    program_.totalSeconds += step.seconds;
  }

  Program& program_;
  Settings& s_;
  int line_;
  std::vector<std::string> words_;
};

// For example, 2.3 gives 3, while 3.0000000005, a rounding leftover, gives 3 and not 4.
uint32_t wholeSeconds(double seconds) {
  // Round up, so that a program with time left never reports 0 remaining.
  if (seconds <= 1e-9) return 0;
  // The status reply has 32 bits for a time: a longer one (a pause of 2^32
  // seconds, several long lines together, a number too large for a double)
  // reports the largest time it can hold.
  const double rounded = std::ceil(seconds - 1e-9);
  // The negated test also catches NaN; converting a double that does not fit to uint32_t would be
  // undefined.
  if (!(rounded < 4294967296.0)) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(rounded);
}

}  // namespace

Program parseProgram(const std::vector<uint8_t>& payload) {
  Program program;
  Settings settings;
  auto end = std::find(payload.begin(), payload.end(), uint8_t{0});
  std::string text(payload.begin(), end);
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // After a CR LF ending the CR would otherwise stick to the last word, and "grs" would be
    // unknown.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    LineParser parser(program, settings, number, splitWords(line));
    if (!parser.parse()) {
      // The first bad line ends the parse: no steps remain, but errorLine and errorText stay for
      // start() to pick up.
      program.steps.clear();
      program.totalSeconds = 0.0;
      return program;
    }
  }
  return program;
}

void ProgramRun::start(Program program, double timeScale, Clock::time_point now) {
  program_ = std::move(program);
  started_ = true;
  paused_ = false;
  held_ = false;
  // A scale of zero or less would stop or reverse the run, so it becomes 1.
  scale_ = timeScale > 0.0 ? timeScale : 1.0;
  base_ = 0.0;
  since_ = now;
  syntaxError_ = program_.errorLine != 0;
  errorText_ = program_.errorText;
  // A syntax error stops the run before its first line.
  stopped_ = syntaxError_;
}

double ProgramRun::progress(Clock::time_point now) const {
  if (stopped_ || paused_ || held_) return base_;
  // With a scale of 2, 1.5 real seconds add 3 program seconds.
  std::chrono::duration<double> real = now - since_;
  return base_ + real.count() * scale_;
}

void ProgramRun::settle(Clock::time_point now) {
  base_ = progress(now);
  since_ = now;
}

bool ProgramRun::running(Clock::time_point now) const {
  return started_ && !stopped_ && progress(now) < program_.totalSeconds;
}

void ProgramRun::stop(Clock::time_point now) {
  // Settling comes before stopped_ is set, because progress() ignores the clock from then on.
  if (running(now)) settle(now);
  stopped_ = true;
  // The record of 0x03 keeps its text; the flag goes with the run.
  syntaxError_ = false;
}

void ProgramRun::togglePause(Clock::time_point now) {
  if (!running(now)) return;
  // Settled under the old flag: on pausing, the time run so far is kept; on resuming, base_ is
  // unchanged and since_ moves to now, so the break does not count.
  settle(now);
  paused_ = !paused_;
}

void ProgramRun::toggleHold(Clock::time_point now) {
  if (!running(now)) return;
  settle(now);
  // Independent of paused_: time moves again only when both are clear. Unlike a pause, a hold
  // leaves the outputs on, with a sweep frozen where it is.
  held_ = !held_;
}

void ProgramRun::skip(Clock::time_point now) {
  if (!running(now)) return;
  settle(now);
  // The end of the current step is the start of the next timed line.
  double end = 0.0;
  // With steps of 3 and 5 seconds and base_ at 1, the sum ends after step 0 and base_ becomes 3.
  // Skipping the last step reaches the total, which ends the run.
  for (size_t i = 0; i <= stepAt(base_) && i < program_.steps.size(); ++i)
    end += program_.steps[i].seconds;
  base_ = std::min(end, program_.totalSeconds);
}

size_t ProgramRun::stepAt(double seconds) const {
  double start = 0.0;
  for (size_t i = 0; i < program_.steps.size(); ++i) {
    double end = start + program_.steps[i].seconds;
    // A boundary belongs to the later step: at 3 seconds in that example the answer is step 1.
    // Steps of zero length are passed over.
    if (seconds < end) return i;
    start = end;
  }
  return program_.steps.empty() ? 0 : program_.steps.size() - 1;
}

RunStatus ProgramRun::status(Clock::time_point now) const {
  RunStatus s;
  if (!started_) return s;
  // The times stay 0 here, as the parser left no steps.
  if (syntaxError_) {
    s.flags = kStateStopped | kStateSyntaxError;
    s.line = static_cast<uint16_t>(program_.errorLine);
    return s;
  }
  // The clock goes on after the end, so the position is capped to keep the remaining time from
  // going negative.
  double done = std::min(progress(now), program_.totalSeconds);
  s.totalTime = wholeSeconds(program_.totalSeconds);
  s.remainingTime = wholeSeconds(program_.totalSeconds - done);
  if (program_.steps.empty()) return s;
  size_t index = stepAt(done);
  const Step& step = program_.steps[index];
  s.line = static_cast<uint16_t>(step.line);
  if (!running(now)) {
    s.flags = kStateStopped;
    // A run stopped halfway also reports 0 left, while its total time and line remain.
    s.remainingTime = 0;
    return s;
  }
  s.flags = 0;
  if (paused_) s.flags |= kStatePaused;
  if (held_) s.flags |= kStateHold;
  if (step.grs) s.flags |= kStateGrs;
  if (step.kind == StepKind::Pause) s.flags |= kStateProgPause;
  if (paused_ || step.kind == StepKind::Pause) return s;  // outputs are off
  s.a = step.a;
  s.b = step.b;
  s.c = step.c;
  s.d = step.d;
  s.e = step.e;
  s.f = step.f;
  if (step.kind == StepKind::Sweep) {
    s.flags |= kStateFastFreq;
    double start = 0.0;
    for (size_t i = 0; i < index; ++i) start += program_.steps[i].seconds;
    double fraction = step.seconds > 0.0 ? (done - start) / step.seconds : 1.0;
    // A sweep from 100 to 200 Hz over 10 seconds, 4 seconds in, has fraction 0.4 and gives 140 Hz.
    s.a.hz = step.a.hz + (step.sweepTo - step.a.hz) * std::clamp(fraction, 0.0, 1.0);
  }
  return s;
}

}  // namespace vornsim

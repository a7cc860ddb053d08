// Samples of a monitored run and the record that keeps them.
#include "run/run_record.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "run/status_reply.h"

namespace {

// Longer text is cut to N - 1 characters and the rest of the array is zeroed, so the result is
// terminated and nothing of a previous, longer value remains.
template <std::size_t N>
void copyText(char (&to)[N], const std::string& from) {
  const std::size_t n = from.size() < N - 1 ? from.size() : N - 1;
  std::memcpy(to, from.data(), n);
  std::memset(to + n, 0, N - n);
}

// Reads the number at the start of the text and ignores what follows it: "12.5x" gives 12.5. Blank
// text or text that starts with no number gives no value, which keeps it apart from a real 0.
std::optional<double> numberOf(const char* text) {
  while (*text == ' ') ++text;
  if (*text == '\0') return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text) return std::nullopt;
  return value;
}

}  // namespace

void SampleRow::set(const std::string& frequencyText, const std::string& dutyText) {
  copyText(frequency, frequencyText);
  copyText(duty, dutyText);
}

bool SampleRow::operator==(const SampleRow& other) const {
  return std::strncmp(frequency, other.frequency, sizeof frequency) == 0 &&
         std::strncmp(duty, other.duty, sizeof duty) == 0;
}

bool RunSample::showsValues() const {
  // Hold is not in this mask: a held reply still counts as showing values, which holdValues can
  // supply from the sample before.
  return kind == Kind::Reply && (flags & (STATE_STOPPED | STATE_PAUSED | STATE_PROG_PAUSE)) == 0;
}

bool RunSample::endsRun() const {
  // Stopping a stand-alone run, or nothing at all, ends no monitored run. A stop that could not be
  // sent still ends the monitored one.
  if (kind == Kind::Stopped || kind == Kind::StopFailed) return stopOf == StopOf::MonitoredRun;
  return (kind == Kind::Reply && (flags & STATE_STOPPED) != 0);
}

std::string RunSample::statusText() const {
  switch (kind) {
    case Kind::Reply:
      // The stop alone (a state that follows it names itself).
      if ((flags & (STATE_STOPPED | STATE_PAUSED | STATE_HOLD | STATE_PROG_PAUSE)) ==
          STATE_STOPPED) {
        // A Finished end falls through to the plain status text below.
        if (end == End::AfterOutage) return "Stopped after an outage";
        if (end == End::NotByVorn) return "Stopped (not by Vorn)";
      }
      return statusLineText(flags, line);
    case Kind::Stopped:
      return "Stopped";
    case Kind::StopFailed:
      // Not the poll's failure: the run ended, but the generator may run on.
      return note.empty() ? "Stop not sent" : "Stop not sent: " + note;
    case Kind::Failed:
      break;
  }
  return note;
}

std::optional<double> RunSample::hertz(int row) const {
  if (row < 0 || row > 5) return std::nullopt;
  const std::optional<double> value = numberOf(rows[row].frequency);
  if (!value || *value < 0) return std::nullopt;
  return value;
}

std::optional<double> RunSample::dutyPercent(int row) const {
  if (row < 0 || row > 5) return std::nullopt;
  const std::optional<double> value = numberOf(rows[row].duty);
  if (!value || *value < 0) return std::nullopt;
  return value;
}

// The times, the moment and the end reason are left out, so a poll where only the remaining time
// moved counts as the same. Of an outage only its presence is compared, not its details.
bool RunSample::showsSameAs(const RunSample& other) const {
  if (kind != other.kind || flags != other.flags || line != other.line || gone != other.gone ||
      note != other.note || outageEnded.has_value() != other.outageEnded.has_value())
    return false;
  for (int row = 0; row < 6; ++row)
    if (!(rows[row] == other.rows[row])) return false;
  return true;
}

// The order of the tests matters: an outage outweighs everything else, and a syntax error counts
// as Finished even when much time remained.
RunSample::End endOfReply(const RunSample& ending, const RunSample* before) {
  using End = RunSample::End;
  if (ending.outageEnded) return End::AfterOutage;
  if (!before || (ending.flags & STATE_SYNTAX_ERROR)) return End::Finished;
  if (before->flags & (STATE_PAUSED | STATE_HOLD)) return End::NotByVorn;
  if (before->totalSeconds == 0) return End::Finished;
  const double passed = std::chrono::duration<double>(ending.at - before->at).count();
  // A negative interval counts as zero. With 4.3 s passed, 5 + 1 = 6 s are allowed: 5 s remaining
  // before means Finished, 30 s means NotByVorn.
  const double allowed = std::ceil(passed > 0 ? passed : 0) + 1;
  return before->remainingSeconds <= allowed ? End::Finished : End::NotByVorn;
}

// Only times and rows are copied; the held sample keeps its own flags, line and moment.
void holdValues(RunSample& hold, const RunSample& shown) {
  hold.totalSeconds = shown.totalSeconds;
  hold.remainingSeconds = shown.remainingSeconds;
  for (int row = 0; row < 6; ++row) hold.rows[row] = shown.rows[row];
}

RunProgress progressAtEnd(const RunSample& ending) {
  // The end field defaults to Finished, so the kind and the syntax-error bit must be tested as
  // well; otherwise a Stop or a syntax error would fill the bar.
  const bool finished = ending.kind == RunSample::Kind::Reply &&
                        (ending.flags & STATE_SYNTAX_ERROR) == 0 &&
                        ending.end == RunSample::End::Finished;
  return finished ? finishedProgress() : stoppedProgress();
}

RunRecord::RunRecord(unsigned run, Steady::time_point startedAt, Wall::time_point wallStart)
    : run_(run), startedAt_(startedAt), wallStart_(wallStart), lastAt_(startedAt) {}

bool RunRecord::add(const RunSample& sample) {
  if (closed_ || sample.run != run_) return false;
  // A Stop of no monitored run is no sample of this one.
  if ((sample.kind == RunSample::Kind::Stopped || sample.kind == RunSample::Kind::StopFailed) &&
      sample.stopOf != RunSample::StopOf::MonitoredRun)
    return false;
  // Moves forward only, and also for samples that are not stored below, so lastAt can be later
  // than the last kept sample.
  if (sample.at > lastAt_) lastAt_ = sample.at;
  const bool ends = sample.endsRun();
  // The end is kept even when it shows what the last sample showed.
  if (samples_.empty() || ends || !sample.showsSameAs(samples_.back())) samples_.push_back(sample);
  // From here on add refuses everything, so a closed record ends with the sample that ended the
  // run.
  if (ends) closed_ = true;
  return true;
}

// Uses the steady clock, so changes of the wall clock do not shift it; a moment before the start
// gives a negative result.
double RunRecord::secondsAt(Steady::time_point when) const {
  return std::chrono::duration<double>(when - startedAt_).count();
}

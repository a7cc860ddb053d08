// The rules of what a monitored run's views show, the column rules of the
// run status display, and the drawing of a view.
#include "run/run_view.h"

#include <cstdio>
#include <utility>

#include "run/status_reply.h"

namespace {

// The memory of the views: a new run starts from nothing but the error
// page, which says why the generator was not reached until it answers.
RunView carriedOver(const RunSample& sample, const RunView& before) {
  RunView view;
  view.run = sample.run;
  view.linkReasonShown = before.linkReasonShown;
  view.statusShown = before.statusShown;
  if (sample.run != before.run) return view;
  view.timesTotal = before.timesTotal;
  view.timesRemaining = before.timesRemaining;
  view.valuesBlank = before.valuesBlank;
  view.outage = before.outage;
  return view;
}

void forgetTimes(RunView& view) {
  view.timesTotal = 0;
  view.timesRemaining = 0;
}

// Stop: the status line ends the run it showed (stopped, or why the stop
// could not go out); the values may stay.
RunView stopView(const RunSample& sample, RunView view) {
  view.generator = sample.link;
  if (sample.stopOf != RunSample::StopOf::Nothing) view.status = sample.statusText();
  // Not the program's end: the bar keeps where the run was.
  if (sample.stopOf == RunSample::StopOf::MonitoredRun) view.progress = progressAtEnd(sample);
  view.endRun = true;
  forgetTimes(view);
  return view;
}

// No plausible reply: the failure text, no values while no reply tells
// them (the rows and times show nothing until the generator answers again).
RunView failedView(const RunSample& sample, RunView view) {
  view.status = sample.statusText();
  view.blankValues = !view.valuesBlank;
  view.valuesBlank = true;
  view.generator = sample.link;
  view.generator.afterOutage = view.outage.has_value();
  if (!sample.link.reason.empty()) view.linkReasonShown = true;
  forgetTimes(view);
  return view;
}

void showValues(const RunSample& sample, RunView& view) {
  for (int row = 0; row < 5; ++row) {
    if (row >= 3 && !sample.extendedRows) break;
    view.frequency[row] = displayedGeneratorText(sample.rows[row].frequency);
    if (row < 2) view.duty[row] = displayedGeneratorText(sample.rows[row].duty);
  }
  // Row F's values are numbers the cycle formatted.
  if (sample.extendedRows) {
    view.frequency[5] = std::string(sample.rows[5].frequency);
    view.duty[5] = std::string(sample.rows[5].duty);
  }
}

RunView replyView(const RunSample& sample, RunView view, const LineTable* lines) {
  const std::uint8_t flags = sample.flags;
  view.valuesBlank = false;
  if (sample.outageEnded) view.outage = sample.outageEnded;
  GeneratorState state;
  state.afterOutage = view.outage.has_value();
  // Reached again: the reason it was not reached goes from the error page.
  if (view.linkReasonShown) {
    view.clearError = true;
    view.linkReasonShown = false;
  }
  if (flags & STATE_STOPPED) {
    view.clearValues = true;
    state.kind = GeneratorState::Kind::Stopped;
    // Full only when the program ran to its end.
    view.progress = progressAtEnd(sample);
    view.endRun = true;
    forgetTimes(view);
  }
  if (flags & STATE_PAUSED) {
    view.clearValues = view.keepCleared = true;
    state.kind = GeneratorState::Kind::Paused;
  }
  if (flags & STATE_PROG_PAUSE) {
    view.clearValues = view.keepCleared = true;
    state.kind = GeneratorState::Kind::ProgPause;
  }
  // Hold leaves the rows and times as they are.
  if (flags & STATE_HOLD) state.kind = GeneratorState::Kind::Hold;
  // Every state names itself; a syntax error alone leaves the status line
  // as it was (the error page tells it).
  if ((flags & STATE_NO_VALUES) != STATE_SYNTAX_ERROR) view.status = sample.statusText();
  if (flags & STATE_SYNTAX_ERROR) {
    using Record = RunSample::ErrorRecord;
    // The record could not be asked for: nothing more this time.
    if (sample.errorRecord == Record::NotFetched) return view;
    if (sample.errorRecord == Record::Read) {
      view.error = syntaxErrorText(sample.line, sample.note);
      // A line the program does not have gets no caret.
      const LineSpan span = lines ? lineSpan(*lines, sample.line) : LineSpan{};
      if (span.found) view.caret = span.from;
    } else {
      view.error = "Syntax error";
    }
  }
  // The error page tells of an outage once the generator answers again, and
  // again at the end of the run, unless a syntax error stands there.
  if (view.outage && (sample.outageEnded || (flags & STATE_STOPPED)) &&
      !(flags & STATE_SYNTAX_ERROR))
    view.error = outageText(*view.outage);
  if (flags & STATE_NO_VALUES) {
    view.generator = state;
    return view;
  }
  state.kind = GeneratorState::Kind::Running;
  state.line = sample.line;
  view.generator = state;

  // Times have their own comparison.
  const std::uint32_t total = sample.totalSeconds;
  const std::uint32_t remaining = sample.remainingSeconds;
  if (total != view.timesTotal || remaining != view.timesRemaining) {
    view.timesTotal = total;
    view.timesRemaining = remaining;
    view.times = std::make_pair(formatDuration(total), formatDuration(remaining));
    if (total != 0 || remaining != 0) view.progress = progressOf(total, remaining);
  }
  if (total == 0 && remaining == 0) {
    view.times = timeTexts(sample);
    // Every such cycle: the bar without an estimate moves on.
    view.progress = progressOf(0, 0);
  }
  if (!sample.changed) return view;
  // A line the table does not hold, or one of fast changing frequency,
  // selects nothing.
  const LineSpan span = (flags & STATE_FAST_FREQ) || !lines
                            ? LineSpan{}
                            : lineSpan(*lines, static_cast<long>(sample.line));
  view.selection = span.found ? std::make_pair(span.from, span.to) : std::make_pair(0L, 0L);
  showValues(sample, view);
  return view;
}

// The columns of the "Generator output" page.
const char* const STATUS_PREFIX = "Status          : ";  // 18 characters
const char* const TIME_PREFIX = "Time       total: ";    // 18 characters
const char* const TIME_MIDDLE = "     remaining: ";      // 16 characters
constexpr std::size_t FREQ_COLUMN = 5;
constexpr std::size_t DUTY_COLUMN = 21;
constexpr std::size_t DUTY_WIDTH = 4;
constexpr std::size_t STATUS_WIDTH = 60;
constexpr std::size_t TIME_WIDTH = 12;

const DisplayLabel ROW_LABELS[6] = {DisplayLabel::RowA, DisplayLabel::RowB, DisplayLabel::RowC,
                                    DisplayLabel::RowD, DisplayLabel::RowE, DisplayLabel::RowF};

bool hasDuty(int row) {
  return row == 0 || row == 1 || row == 5;
}

}  // namespace

StatusDisplay::StatusDisplay() : maxErrorLength(255) {}

void StatusDisplay::attachControls(DisplayControls* displayControls) {
  controls = displayControls;
  for (int row = 0; row < 6; ++row) rowTexts[row] = std::string(1, char('A' + row)) + "        ";
  statusText = "Status          :                                        ";
  timeText = "Time       total:                  remaining:                ";
  errorText.clear();
  isCleared = 0;
  lineShown = 0;
}

void StatusDisplay::setFrequency(int row, const std::string& text) {
  setRow(row, &text, nullptr);
}

void StatusDisplay::setDuty(int row, const std::string& text) {
  setRow(row, nullptr, &text);
}

void StatusDisplay::setRow(int row, const std::string* frequency, const std::string* duty) {
  if (row < 0 || row > 5) return;
  // Rows C to E have no duty: a duty alone changes nothing there.
  if (!hasDuty(row)) duty = nullptr;
  if (!frequency && !duty) return;
  isCleared = 0;
  std::string& line = rowTexts[row];
  if (frequency) {
    const std::size_t room = row < 2 ? 32 : 12;
    line.resize(FREQ_COLUMN, ' ');
    line.append(*frequency, 0, room);
  }
  if (duty) {
    line.append(DUTY_COLUMN, ' ');
    line.resize(DUTY_COLUMN);
    line.append(*duty, 0, DUTY_WIDTH);
  }
  if (controls) controls->setLabel(ROW_LABELS[row], line);
}

void StatusDisplay::setTimes(const std::string& total, const std::string& remaining) {
  isCleared = 0;
  std::string totalPart = total.substr(0, TIME_WIDTH);
  totalPart.resize(TIME_WIDTH, ' ');
  timeText = TIME_PREFIX + totalPart + TIME_MIDDLE + remaining.substr(0, TIME_WIDTH);
  if (controls) controls->setLabel(DisplayLabel::Time, timeText);
}

void StatusDisplay::setStatus(const std::string& text) {
  isCleared = 0;
  std::string updated = STATUS_PREFIX + text.substr(0, STATUS_WIDTH);
  if (updated == statusText) return;
  statusText = std::move(updated);
  if (controls) controls->setLabel(DisplayLabel::State, statusText);
}

void StatusDisplay::setError(const std::string* text) {
  isCleared = 0;
  errorText = text ? text->substr(0, maxErrorLength) : std::string(" ");
  if (!controls) return;
  controls->setLabel(DisplayLabel::Error, errorText);
  if (text) controls->showPage(1);
}

void StatusDisplay::clearAll() {
  if (isCleared == 1) return;
  const std::string blank = "  ";
  for (int row = 0; row < 6; ++row) setRow(row, &blank, &blank);
  setTimes("  ", "  ");
  setError(nullptr);
  isCleared = 1;
  lineShown = 0;
}

void StatusDisplay::showLine(long from, long to) {
  if (from == to && lineShown == 0) return;
  if (controls) controls->selectInEditor(from, to);
  lineShown = from != to ? 1 : 0;
}

void StatusDisplay::endRun(int editable) {
  if (!controls) return;
  if (editable == 1) controls->selectInEditor(0, 0);
  controls->setEditorEditable(editable != 0);
}

std::string formatDuration(std::uint32_t seconds) {
  char text[18];
  std::snprintf(text, sizeof text, "%uh%um%us", seconds / 3600, (seconds % 3600) / 60,
                seconds % 60);
  return text;
}

std::pair<std::string, std::string> timeTexts(const RunSample& sample) {
  if (sample.totalSeconds == 0 && sample.remainingSeconds == 0)
    return {"no estimate", "no estimate"};
  return {formatDuration(sample.totalSeconds), formatDuration(sample.remainingSeconds)};
}

RunView runView(const RunSample& sample, const RunView& before, const LineTable* lines) {
  RunView view = carriedOver(sample, before);
  switch (sample.kind) {
    case RunSample::Kind::Stopped:
    case RunSample::Kind::StopFailed:
      view = stopView(sample, view);
      break;
    case RunSample::Kind::Failed:
      view = failedView(sample, view);
      break;
    case RunSample::Kind::Reply:
      view = replyView(sample, view, lines);
      break;
  }
  if (view.status) view.statusShown = *view.status;
  return view;
}

void drawRunView(const RunView& view, StatusDisplay& display, DisplayControls& controls) {
  if (view.clearError) display.setError(nullptr);
  if (view.clearValues) display.clearAll();
  if (view.endRun) display.endRun(1);
  if (view.error) display.setError(&*view.error);
  if (view.caret) controls.placeEditorCaret(*view.caret);
  if (view.blankValues) {
    const std::string blank = "  ";
    for (int row = 0; row < 6; ++row) display.setRow(row, &blank, &blank);
    display.setTimes("  ", "  ");
  }
  if (view.generator.kind != GeneratorState::Kind::Unknown) {
    controls.showGenerator(view.generator);
    if (!view.generator.reason.empty()) display.setError(&view.generator.reason);
  }
  if (view.times) display.setTimes(view.times->first, view.times->second);
  if (view.progress) controls.showProgress(*view.progress);
  if (view.selection) display.showLine(view.selection->first, view.selection->second);
  if (view.status) display.setStatus(*view.status);
  if (view.keepCleared) display.isCleared = 1;
  // Each row's final text (frequency and duty together) goes to its label once.
  for (int row = 0; row < 6; ++row) {
    const std::optional<std::string>& frequency = view.frequency[row];
    const std::optional<std::string>& duty = view.duty[row];
    display.setRow(row, frequency ? &*frequency : nullptr, duty ? &*duty : nullptr);
  }
}

RunScreen::RunScreen(StatusDisplay& display, DisplayControls& controls, const LineTable* lines)
    : display_(display), controls_(controls), lines_(lines) {}

void RunScreen::startRun(unsigned run, RunRecord::Steady::time_point at,
                         RunRecord::Wall::time_point wall) {
  record_.emplace(run, at, wall);
}

bool RunScreen::show(const RunSample& sample) {
  const bool taken = record_ && record_->add(sample);
  view_ = runView(sample, view_, lines_);
  drawRunView(view_, display_, controls_);
  if (taken) controls_.recordSample(sample);
  return taken;
}

std::size_t RunScreen::show(const std::vector<RunSample>& samples) {
  std::size_t taken = 0;
  for (const RunSample& sample : samples)
    if (show(sample)) ++taken;
  if (!samples.empty()) controls_.finishChanges();
  return taken;
}

DisplayQueue::DisplayQueue(std::function<void()> notify) : notify_(std::move(notify)) {}

void DisplayQueue::setNotify(std::function<void()> notify) {
  std::lock_guard<std::mutex> lock(mutex_);
  notify_ = std::move(notify);
}

void DisplayQueue::recordSample(const RunSample& sample) {
  open_.push_back(sample);
}

void DisplayQueue::post() {
  if (open_.empty()) return;
  std::function<void()> notify;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (RunSample& sample : open_) ready_.push_back(std::move(sample));
    if (!notified_) {
      notified_ = true;
      notify = notify_;
    }
  }
  open_.clear();
  if (notify) notify();
}

std::vector<RunSample> DisplayQueue::take() {
  std::vector<RunSample> batch;
  std::lock_guard<std::mutex> lock(mutex_);
  batch.swap(ready_);
  notified_ = false;
  return batch;
}

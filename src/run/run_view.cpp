// The rules of what a monitored run's views show, and their drawing.
#include "run/run_view.h"

#include <utility>

#include "program/line_table.h"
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

RunView replyView(const RunSample& sample, RunView view) {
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
      const LineSpan span = lineSpan(sample.line);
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
  const LineSpan span =
      (flags & STATE_FAST_FREQ) ? LineSpan{} : lineSpan(static_cast<long>(sample.line));
  view.selection = span.found ? std::make_pair(span.from, span.to) : std::make_pair(0L, 0L);
  showValues(sample, view);
  return view;
}

}  // namespace

std::pair<std::string, std::string> timeTexts(const RunSample& sample) {
  if (sample.totalSeconds == 0 && sample.remainingSeconds == 0)
    return {"no estimate", "no estimate"};
  return {formatDuration(sample.totalSeconds), formatDuration(sample.remainingSeconds)};
}

RunView runView(const RunSample& sample, const RunView& before) {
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
      view = replyView(sample, view);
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
    for (int row = 0; row < 6; ++row) display.setFrequency(row, "  ");
    for (const int row : {0, 1, 5}) display.setDuty(row, "  ");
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
  // The generator's order: frequencies A to C, duties A and B, then D to F.
  for (const int row : {0, 1, 2})
    if (view.frequency[row]) display.setFrequency(row, *view.frequency[row]);
  for (const int row : {0, 1})
    if (view.duty[row]) display.setDuty(row, *view.duty[row]);
  for (const int row : {3, 4, 5})
    if (view.frequency[row]) display.setFrequency(row, *view.frequency[row]);
  if (view.duty[5]) display.setDuty(5, *view.duty[5]);
}

RunScreen::RunScreen(StatusDisplay& display, DisplayControls& controls)
    : display_(display), controls_(controls) {}

void RunScreen::startRun(unsigned run, RunRecord::Steady::time_point at,
                         RunRecord::Wall::time_point wall) {
  record_.emplace(run, at, wall);
}

bool RunScreen::show(const RunSample& sample) {
  const bool taken = record_ && record_->add(sample);
  view_ = runView(sample, view_);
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

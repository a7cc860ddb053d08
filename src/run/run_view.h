// What the views of a monitored run show: one set of rules from the samples
// of the run's record to a plain RunView (the rows, the time line, the status
// line, the progress, the generator's state for the status bar, the executing
// line, the error page), and the drawing of a view: the column rules of the
// "Generator output" page make the final text of each label, which goes to
// the window's DisplayControls. With them the hand-over of the poll cycle's
// samples to the thread that draws. The window's page and vornctl's status
// lines both draw from it, so the two cannot disagree; nothing is ever read
// back from a label. No toolkit code here.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "program/line_table.h"
#include "run/generator_state.h"
#include "run/outage.h"
#include "run/poll_cycle.h"
#include "run/run_progress.h"
#include "run/run_record.h"

// The labels the display writes.
enum class DisplayLabel { State, Error, Time, RowA, RowB, RowC, RowD, RowE, RowF };

// What the display changes in the window. Positions are in characters of the
// text the line table indexed.
struct DisplayControls {
  virtual ~DisplayControls() = default;
  virtual void setLabel(DisplayLabel label, const std::string& text) = 0;
  virtual void showPage(int index) = 0;
  virtual void selectInEditor(long from, long to) = 0;
  virtual void setEditorEditable(bool editable) = 0;
  // Keyboard focus to the editor (as if from the keyboard) and the caret at position.
  virtual void placeEditorCaret(long position) = 0;
  // The generator's state in the status bar.
  virtual void showGenerator(const GeneratorState&) {}
  // How far the run has got.
  virtual void showProgress(const RunProgress&) {}
  // A sample the record of its monitored run took (the plot).
  virtual void recordSample(const RunSample&) {}
  // After a batch of changes: lay out what changed size, once.
  virtual void finishChanges() {}
};

// The texts of the "Generator output" page (six channel rows, the time line,
// the status line) and of the "Error messages" page, kept in fixed columns
// and handed whole to their labels after each change, and the selection of
// the executing line in the editor. It reaches the window through
// DisplayControls only. Every text is single-byte (Latin-1).
struct StatusDisplay {
  StatusDisplay();

  // Keeps the controls and writes the initial texts into the buffers; what
  // the controls show does not change.
  void attachControls(DisplayControls* controls);

  void setFrequency(int row, const std::string& text);  // row 0 to 5: A to F
  void setDuty(int row, const std::string& text);       // rows A, B and F only
  // A row's frequency, then its duty, each when given, and its label set
  // once with the text they make together.
  void setRow(int row, const std::string* frequency, const std::string* duty);
  void setTimes(const std::string& total, const std::string& remaining);
  void setStatus(const std::string& text);  // the label is set only when the text changed
  void setError(const std::string* text);   // none: a single blank
  void clearAll();
  void showLine(long from, long to);
  void endRun(int editable);

  std::string rowTexts[6];
  std::string statusText;
  std::string timeText;
  std::string errorText;
  std::uint32_t maxErrorLength = 0;
  int isCleared = 0;
  int lineShown = 0;

 private:
  DisplayControls* controls = nullptr;
};

// "%dh%dm%ds" of hours, minutes and seconds: 3725 gives "1h2m5s".
std::string formatDuration(std::uint32_t seconds);

struct RunView {
  // The monitored run it belongs to.
  unsigned run = 0;

  // What the sample changes, in the order it is drawn. Nothing set: the view
  // keeps what it showed.
  // The error page empties: the generator that was not reached answers again.
  bool clearError = false;
  // Rows, times and error page empty (a stop, a pause): once, until a text
  // is written again.
  bool clearValues = false;
  // The run is over: nothing selected, the editor editable again.
  bool endRun = false;
  // A text for the error page, which comes to the front.
  std::optional<std::string> error;
  // The syntax error's line: keyboard focus to the editor, the caret there
  // (characters of the indexed text).
  std::optional<long> caret;
  // A failed poll: rows and times show nothing (once per failure in a row).
  bool blankValues = false;
  // The status bar's generator state (Unknown: as it was). Its reason, when
  // it has one, goes to the error page.
  GeneratorState generator;
  std::optional<std::pair<std::string, std::string>> times;  // total, remaining
  std::optional<RunProgress> progress;
  std::optional<std::pair<long, long>> selection;  // equal: nothing selected
  std::optional<std::string> status;
  // The values stay cleared until a value is written (pauses).
  bool keepCleared = false;
  // The rows' texts as shown (Latin-1); rows C to E have no duty.
  std::optional<std::string> frequency[6];
  std::optional<std::string> duty[6];

  // What the views keep from one sample of the run to the next.
  // The status line's text (Latin-1), as the window and vornctl show it.
  std::string statusShown;
  // The times last written to the time line (0, 0 after an end or a failure).
  std::uint32_t timesTotal = 0;
  std::uint32_t timesRemaining = 0;
  // A failed poll blanked the values and no answer came since.
  bool valuesBlank = false;
  // The error page says why the generator was not reached.
  bool linkReasonShown = false;
  // The last outage of the run that the generator answered after.
  std::optional<Outage> outage;
};

// The hand-over from the poll cycle to the thread that draws: the cycle's
// samples are collected and handed over as one batch at the end of the
// cycle; the drawing thread takes every batch in the order handed over.
class DisplayQueue : public StatusSink {
 public:
  // notify is called (on the poller thread) when a batch is handed over and
  // none is waiting yet; it must make the drawing thread call take() soon.
  explicit DisplayQueue(std::function<void()> notify = {});

  void recordSample(const RunSample& sample) override;
  void post() override;

  // Every handed-over sample, in order.
  std::vector<RunSample> take();

  void setNotify(std::function<void()> notify);

 private:
  std::vector<RunSample> open_;  // the cycle's samples (poller thread only)
  std::mutex mutex_;
  std::vector<RunSample> ready_;
  bool notified_ = false;
  std::function<void()> notify_;
};

// What every view of the run shows after sample, given the view of the
// sample before it (a new run starts from nothing). lines: the index of the
// program being run, where the executing line and a syntax error's line are
// found; none (vornctl) selects nothing and places no caret.
//
// The rules: a reply shows its rows, times and running status (times are
// written when they changed, "no estimate" on every cycle without them;
// the rows, line and status only for a reply that changed in more than its
// times). Hold shows "Hold" and keeps the rows and times (the sample keeps
// them too, see holdValues). Paused and Prog Pause clear the values once;
// the generator's stop clears them and ends the run, and so does Stop. A
// failed poll shows its reason and no values. An outage is told on the error
// page when the generator answers again and at the end of the run, unless a
// syntax error stands there.
RunView runView(const RunSample& sample, const RunView& before, const LineTable* lines = nullptr);

// The time line's total and remaining time of a reply: "1h2m5s", or "no
// estimate" for both when the generator gives none.
std::pair<std::string, std::string> timeTexts(const RunSample& sample);

// Draws what view changes into the display and the window's controls.
void drawRunView(const RunView& view, StatusDisplay& display, DisplayControls& controls);

// The views of monitored runs on the thread that draws: each sample goes into
// the record of its run, then the display is drawn from the view it makes.
class RunScreen {
 public:
  // lines: see runView.
  RunScreen(StatusDisplay& display, DisplayControls& controls, const LineTable* lines = nullptr);

  // A monitored run starts: a record of its own, however alike the last one
  // looked.
  void startRun(unsigned run, RunRecord::Steady::time_point at, RunRecord::Wall::time_point wall);
  // Samples handed over by the poll cycle, in order; the window's changes are
  // finished once at the end. Returns how many the record took.
  std::size_t show(const std::vector<RunSample>& samples);
  // One sample; true when the record of its run took it.
  bool show(const RunSample& sample);

  // The current (or last) monitored run; none before the first.
  const std::optional<RunRecord>& record() const { return record_; }
  // The last view drawn.
  const RunView& view() const { return view_; }

 private:
  StatusDisplay& display_;
  DisplayControls& controls_;
  const LineTable* lines_;
  std::optional<RunRecord> record_;
  RunView view_;
};

// The run status display: the texts of the "Generator output" page (six
// channel rows, the time line, the status line) and of the "Error messages"
// page, kept in fixed columns and handed whole to their labels after each
// change, and the selection of the executing line in the editor. It reaches
// the window through DisplayControls only. No toolkit code here; every text
// is single-byte (Latin-1).
#pragma once

#include <cstdint>
#include <string>

#include "run/generator_state.h"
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

struct StatusDisplay {
  StatusDisplay();

  // Keeps the controls and writes the initial texts into the buffers; what
  // the controls show does not change.
  void attachControls(DisplayControls* controls);

  void setFrequency(int row, const std::string& text);  // row 0 to 5: A to F
  void setDuty(int row, const std::string& text);       // rows A, B and F only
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

// The window side of the run status display: the labels of the "Generator
// output" and "Error messages" pages, the notebook and the program editor.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "run/run_view.h"

class wxStaticText;
class wxNotebook;
class wxStatusBar;
class wxGauge;

// What the run display needs of the program editor. The window's editor
// provides it; positions here are the editor's own (bytes of UTF-8).
struct RunEditorView {
  virtual ~RunEditorView() = default;
  // The editor position of a place given in characters of its text.
  virtual long positionFromCharacter(long characters) = 0;
  virtual void selection(long* from, long* to) = 0;
  virtual void select(long from, long to) = 0;
  // The executing line's margin mark and a view that shows it.
  virtual void showRunLine(long position) = 0;
  virtual void clearRunLine() = 0;
  virtual void setEditable(bool editable) = 0;
  // Keyboard focus (as if from the keyboard), the caret at position, and the
  // margin mark of a syntax error on its line.
  virtual void placeErrorCaret(long position) = 0;
};

class WxDisplayControls : public DisplayControls {
 public:
  void attach(wxStaticText* stateLabel, wxStaticText* errorLabel, wxStaticText* timeLabel,
              wxStaticText* rowA, wxStaticText* rowB, wxStaticText* rowC, wxStaticText* rowD,
              wxStaticText* rowE, wxStaticText* rowF, wxNotebook* notebook,
              RunEditorView* editorControl);

  void setLabel(DisplayLabel label, const std::string& text) override;
  void showPage(int index) override;
  void selectInEditor(long from, long to) override;
  void setEditorEditable(bool editable) override;
  void placeEditorCaret(long position) override;
  // The status bar field that shows the generator's state.
  void attachStatusBar(wxStatusBar* bar, int field);
  void showGenerator(const GeneratorState& state) override;
  // The run's progress bar and the text beside it.
  void attachProgress(wxGauge* bar, wxStaticText* text);
  void showProgress(const RunProgress& progress) override;
  // Shows the batch's label texts.
  void finishChanges() override;
  // Hands a monitored run's sample to the window's record of the run.
  void recordSample(const RunSample& sample) override;

  std::function<void(const RunSample&)> onSample;
  // Called after the generator's state in the status bar changed its text.
  std::function<void()> onGeneratorShown;

  // Labels given a new text so far (benchmarks, tests).
  long labelSets = 0;

 private:
  // A position in characters of the indexed text, as an editor position.
  long editorPosition(long characters) const;

  static constexpr int LABEL_COUNT = 9;
  wxStaticText* labels[LABEL_COUNT] = {};
  std::optional<std::string> pending[LABEL_COUNT];  // texts of this batch, not yet shown
  wxNotebook* notebook = nullptr;
  RunEditorView* editor = nullptr;
  wxStatusBar* statusBar = nullptr;
  int statusField = 0;
  wxGauge* progressBar = nullptr;
  wxStaticText* progressText = nullptr;
  RunProgress progressShown;
};

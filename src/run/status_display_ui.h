// The window side of the run status display: the labels of the "Generator
// output" and "Error messages" pages, the notebook and the program editor.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "run/status_display.h"

class wxStaticText;
class wxNotebook;
class ProgramEditor;
class wxStatusBar;
class wxGauge;

class WxDisplayControls : public DisplayControls {
 public:
  void attach(wxStaticText* stateLabel, wxStaticText* errorLabel, wxStaticText* timeLabel,
              wxStaticText* rowA, wxStaticText* rowB, wxStaticText* rowC, wxStaticText* rowD,
              wxStaticText* rowE, wxStaticText* rowF, wxNotebook* notebook,
              ProgramEditor* editorControl);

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

  // Called after a batch that gave the status line or a channel row a new text.
  std::function<void()> onShownChange;

  // Labels given a new text so far (benchmarks, tests).
  long labelSets = 0;

 private:
  // A position in characters of the indexed text, as an editor position.
  long editorPosition(long characters) const;

  static constexpr int LABEL_COUNT = 9;
  wxStaticText* labels[LABEL_COUNT] = {};
  std::optional<std::string> pending[LABEL_COUNT];  // texts of this batch, not yet shown
  wxNotebook* notebook = nullptr;
  ProgramEditor* editor = nullptr;
  wxStatusBar* statusBar = nullptr;
  int statusField = 0;
  wxGauge* progressBar = nullptr;
  wxStaticText* progressText = nullptr;
  RunProgress progressShown;
};

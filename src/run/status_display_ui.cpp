// Labels, page, selection and caret of the run status display.
#include "run/status_display_ui.h"

#include <wx/gauge.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <algorithm>

void WxDisplayControls::attach(wxStaticText* stateLabel, wxStaticText* errorLabel,
                               wxStaticText* timeLabel, wxStaticText* rowA, wxStaticText* rowB,
                               wxStaticText* rowC, wxStaticText* rowD, wxStaticText* rowE,
                               wxStaticText* rowF, wxNotebook* book, RunEditorView* editorControl) {
  wxStaticText* const all[9] = {stateLabel, errorLabel, timeLabel, rowA, rowB,
                                rowC,       rowD,       rowE,      rowF};
  std::copy(std::begin(all), std::end(all), labels);
  notebook = book;
  editor = editorControl;
}

void WxDisplayControls::setLabel(DisplayLabel label, const std::string& text) {
  // Kept until the batch of changes is over: a row is written twice in a row
  // (frequency, then duty) and is shown once, with its final text.
  pending[static_cast<int>(label)] = text;
}

void WxDisplayControls::finishChanges() {
  for (int i = 0; i < LABEL_COUNT; ++i) {
    if (!pending[i] || !labels[i]) continue;
    // Single-byte texts from the generator; no "&" is a mnemonic here.
    const wxString shown(pending[i]->data(), wxConvISO8859_1, pending[i]->size());
    pending[i].reset();
    // The same text again (a row that did not change in a changed reply, the
    // time line of every cycle without an estimate) costs no redraw. The
    // labels span their page and are cut at its edge, so a new text needs
    // no new layout.
    if (labels[i]->GetLabelText() == shown) continue;
    ++labelSets;
    labels[i]->SetLabelText(shown);
  }
}

void WxDisplayControls::recordSample(const RunSample& sample) {
  if (onSample) onSample(sample);
}

void WxDisplayControls::showPage(int index) {
  if (notebook && index >= 0 && static_cast<size_t>(index) < notebook->GetPageCount())
    notebook->SetSelection(static_cast<size_t>(index));
}

long WxDisplayControls::editorPosition(long characters) const {
  // The line table counts characters; the editor counts bytes of UTF-8.
  return editor->positionFromCharacter(characters);
}

void WxDisplayControls::selectInEditor(long from, long to) {
  if (!editor) return;
  from = editorPosition(from);
  to = editorPosition(to);
  // Every changed reply selects its line again; the same line stays as it is.
  long selectedFrom = 0, selectedTo = 0;
  editor->selection(&selectedFrom, &selectedTo);
  if (from != to && selectedFrom == from && selectedTo == to) return;
  editor->select(from, to);
  if (from != to) {
    editor->showRunLine(from);
  } else {
    editor->clearRunLine();
  }
}

void WxDisplayControls::setEditorEditable(bool editable) {
  if (editor) editor->setEditable(editable);
}

void WxDisplayControls::placeEditorCaret(long position) {
  if (!editor) return;
  editor->placeErrorCaret(editorPosition(position));
}

void WxDisplayControls::attachStatusBar(wxStatusBar* bar, int field) {
  statusBar = bar;
  statusField = field;
}

void WxDisplayControls::showGenerator(const GeneratorState& state) {
  if (!statusBar || state.kind == GeneratorState::Kind::Unknown) return;
  const wxString text = wxString::FromUTF8(generatorStateText(state));
  // A poll cycle repeats what it learnt; the same text costs no redraw.
  if (statusBar->GetStatusText(statusField) == text) return;
  statusBar->SetStatusText(text, statusField);
  if (onGeneratorShown) onGeneratorShown();
}

void WxDisplayControls::attachProgress(wxGauge* bar, wxStaticText* text) {
  progressBar = bar;
  progressText = text;
}

void WxDisplayControls::showProgress(const RunProgress& progress) {
  if (!progressBar) return;
  using Kind = RunProgress::Kind;
  if (progress.kind == Kind::NoEstimate) {
    // Moves on with every cycle that has no estimate.
    progressBar->Pulse();
  } else if (progress.kind == Kind::Stopped) {
    // An estimate keeps how far the run got; a moving bar stops empty.
    if (progressShown.kind != Kind::NoEstimate) return;
    progressBar->SetValue(0);
  } else if (progress == progressShown) {
    return;
  } else {
    const bool measured = progress.kind == Kind::Estimate || progress.kind == Kind::Finished;
    progressBar->SetValue(measured ? progress.permille : 0);
  }
  const wxString text = wxString::FromUTF8(progress.text);
  if (progressText && progressText->GetLabelText() != text) progressText->SetLabelText(text);
  progressShown = progress;
}

// The program-wide editor control that holds the frequency program's text: a
// code editor with line numbers, "#" comments shown as comments, and margin
// marks for the executing line of a monitored run and a syntax error's line.
// It keeps the meanings of a plain text control where the window relies on
// them: SetValue leaves the text unmodified, MarkDirty marks it changed, and
// SetInsertionPoint moves the caret there and shows it.
// The main window creates and owns it; the poller's display, Run and the
// program file use it.
#pragma once

#include <wx/stc/stc.h>

#include <functional>
#include <string>

#include "app/program_file.h"
#include "run/status_display_ui.h"

class ProgramEditor : public wxStyledTextCtrl, public RunEditorView, public ProgramText {
 public:
  // fontPoints: the settings' font size, 0 for the fixed font's default size.
  ProgramEditor(wxWindow* parent, int fontPoints);

  void MarkDirty() override;
  void DiscardEdits() override;
  bool IsModified() const override;
  void SetInsertionPoint(long position) override;
  bool SetFont(const wxFont& font) override;

  // The text as UTF-8 bytes, and a new text from them, without converting a
  // big text twice on its way. The new text is taken as SetValue takes one;
  // false (and nothing changed) for a text with a zero byte, which the
  // control cannot take whole.
  std::string utf8Text() override;
  bool setUtf8Text(const std::string& utf8);

  // The program file's view of the text. holdText checks what the editor
  // took, so that any text it cannot hold whole is refused, and puts the
  // editor back as it was then.
  bool holdText(const std::string& utf8) override;
  bool isModified() const override { return IsModified(); }
  void markSaved() override { DiscardEdits(); }
  void markModified() override { MarkDirty(); }

  // Called whenever IsModified() may have changed.
  std::function<void()> onModifiedChange;
  // Called when the editor turns read-only or editable, and when it drops a
  // key that would have changed its read-only text: the window says why.
  std::function<void(bool editable)> onEditableChange;
  std::function<void()> onRefusedInput;

  // The editor position (a byte of UTF-8) of a place given in characters of
  // its text, as the line table counts them; clamped to the text.
  long positionFromCharacter(long characters) override;

  // What the run display does with the editor.
  void selection(long* from, long* to) override { GetSelection(from, to); }
  void select(long from, long to) override { SetSelection(from, to); }
  void showRunLine(long position) override;
  // Also gives the text a read-only look (a grey ground) while it refuses input.
  void setEditable(bool editable) override;
  void placeErrorCaret(long position) override;

  // Margin marks of the line that holds an editor position.
  static constexpr int RUN_MARKER = 0;
  static constexpr int ERROR_MARKER = 1;
  void markRunLine(long position);
  void clearRunLine() override;
  void markErrorLine(long position);
  void clearErrorLine();

 protected:
  void DoSetValue(const wxString& value, int flags) override;

 private:
  void onStyleNeeded(wxStyledTextEvent& event);
  void onKeyDown(wxKeyEvent& event);
  void onChar(wxKeyEvent& event);
  void applyReadOnlyLook();
  void onModified(wxStyledTextEvent& event);
  void onSavePoint(wxStyledTextEvent& event);
  void modifiedMayHaveChanged();
  void fitLineNumberMargin();
  void replaceText(const char* utf8, bool crlf);

  // MarkDirty's mark: the control's own flag only follows its undo history.
  bool markedDirty = false;
  // Character-to-position conversion: whether the text is all ASCII (then the
  // two agree), known until the text changes, and the last place converted,
  // from which the next one is counted (a run moves a few lines at a time).
  enum class Ascii { Unknown, Yes, No } ascii = Ascii::Unknown;
  long lastCharacters = 0;
  long lastPosition = 0;
  int numberDigits = 0;
};

// The program editor: styles, margins, marks and the text-control meanings
// the window relies on.
#include "app/program_editor.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/comment_styling.h"

namespace {

// Adapts the styled text control to what the window expects of a plain text control. Whole texts
// enter through replaceText, which leaves them unmodified and without undo steps, while the
// modification handler drops the cached character positions and refits the number margin. Colours
// are supplied when the control asks for them, from commentStyles. Refused keys, a changed
// read-only state and a possibly changed modified state reach the owner through optional
// callbacks. Places are byte positions in UTF-8 text, so character counts must first pass through
// positionFromCharacter.
constexpr int NUMBER_MARGIN = 0;
constexpr int MARK_MARGIN = 1;
constexpr int RUN_MARKER = ProgramEditor::RUN_MARKER;
constexpr int ERROR_MARKER = ProgramEditor::ERROR_MARKER;
constexpr int ERROR_LINE_MARKER = 2;  // the error line's background

wxFont fixedFont(int points) {
  if (points == 0) points = wxNORMAL_FONT->GetPointSize();
  return wxFont(points, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false);
}

}  // namespace

ProgramEditor::ProgramEditor(wxWindow* parent, int fontPoints)
    : wxStyledTextCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "text") {
  // With the container lexer the control does no styling itself but sends STYLENEEDED, which
  // onStyleNeeded answers.
  SetLexer(wxSTC_LEX_CONTAINER);
  // Only changes of the text matter here; other notifications cost time on big texts.
  SetModEventMask(wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT);
  SetMarginType(NUMBER_MARGIN, wxSTC_MARGIN_NUMBER);
  SetMarginType(MARK_MARGIN, wxSTC_MARGIN_SYMBOL);
  // ERROR_LINE_MARKER is left out of the mask because it colours the line's text area instead of
  // showing a symbol in the margin.
  SetMarginMask(MARK_MARGIN, (1 << RUN_MARKER) | (1 << ERROR_MARKER));
  SetMarginWidth(MARK_MARGIN, 14);
  MarkerDefine(RUN_MARKER, wxSTC_MARK_SHORTARROW, wxColour(0, 0, 160), wxColour(40, 120, 255));
  MarkerDefine(ERROR_MARKER, wxSTC_MARK_CIRCLE, wxColour(160, 0, 0), wxColour(230, 40, 40));
  MarkerDefine(ERROR_LINE_MARKER, wxSTC_MARK_BACKGROUND, wxColour(0, 0, 0),
               wxColour(255, 220, 220));
  SetFont(fixedFont(fontPoints));
  Bind(wxEVT_STC_STYLENEEDED, &ProgramEditor::onStyleNeeded, this);
  Bind(wxEVT_STC_MODIFIED, &ProgramEditor::onModified, this);
  Bind(wxEVT_STC_SAVEPOINTLEFT, &ProgramEditor::onSavePoint, this);
  Bind(wxEVT_STC_SAVEPOINTREACHED, &ProgramEditor::onSavePoint, this);
  Bind(wxEVT_KEY_DOWN, &ProgramEditor::onKeyDown, this);
  Bind(wxEVT_CHAR, &ProgramEditor::onChar, this);
}

void ProgramEditor::setEditable(bool editable) {
  // Editable and read-only are opposites, so equal values mean the state is about to flip. This
  // has to be read before SetEditable changes it.
  const bool changed = editable == GetReadOnly();
  SetEditable(editable);
  applyReadOnlyLook();
  if (changed && onEditableChange) onEditableChange(editable);
}

void ProgramEditor::applyReadOnlyLook() {
  const wxColour ground = GetReadOnly() ? wxColour(232, 232, 232) : *wxWHITE;
  // StyleClearAll gave each style its own copy of the background, so changing the default style
  // alone would leave the text and comments in the old colour.
  for (const int style : {int(wxSTC_STYLE_DEFAULT), int(STYLE_TEXT), int(STYLE_COMMENT)})
    StyleSetBackground(style, ground);
}

void ProgramEditor::onKeyDown(wxKeyEvent& event) {
  // Keys that edit without typing a character; the control drops them
  // silently while it is read-only.
  const int key = event.GetKeyCode();
  const bool command = event.GetModifiers() == wxMOD_CONTROL;
  const bool edits = (event.GetModifiers() == wxMOD_NONE &&
                      (key == WXK_BACK || key == WXK_DELETE || key == WXK_RETURN ||
                       key == WXK_NUMPAD_ENTER || key == WXK_TAB)) ||
                     (command && (key == 'V' || key == 'X' || key == 'Z' || key == 'Y'));
  if (edits && GetReadOnly() && onRefusedInput) onRefusedInput();
  event.Skip();
}

void ProgramEditor::onChar(wxKeyEvent& event) {
  // Backspace, Tab and Enter have codes below 32 and Delete is excluded by name, so a key already
  // reported by onKeyDown is not reported a second time here.
  const bool typed = event.GetUnicodeKey() >= 32 && event.GetUnicodeKey() != WXK_DELETE &&
                     (event.GetModifiers() & (wxMOD_CONTROL | wxMOD_ALT)) == 0;
  if (typed && GetReadOnly() && onRefusedInput) onRefusedInput();
  event.Skip();
}

bool ProgramEditor::SetFont(const wxFont& font) {
  StyleSetFont(wxSTC_STYLE_DEFAULT, font);
  // Copies the default style over all others, so the comment colour and italics must be set after
  // it, and the read-only background applied again.
  StyleClearAll();
  StyleSetForeground(STYLE_COMMENT, wxColour(0, 120, 0));
  StyleSetItalic(STYLE_COMMENT, true);
  // The margin's width depends on the font as well as the digits; zero matches no digit count and
  // so forces a new measurement.
  numberDigits = 0;
  fitLineNumberMargin();
  applyReadOnlyLook();
  return wxStyledTextCtrl::SetFont(font);
}

// Counts digits by dividing by ten: 1234 lines go 1234, 123, 12, 1, giving 4. At least 3 are
// reserved, so the margin keeps its width until the text reaches 1000 lines.
void ProgramEditor::fitLineNumberMargin() {
  int digits = 1;
  for (int lines = GetLineCount(); lines >= 10; lines /= 10) ++digits;
  digits = std::max(digits, 3);
  if (digits == numberDigits) return;
  numberDigits = digits;
  SetMarginWidth(NUMBER_MARGIN, TextWidth(wxSTC_STYLE_LINENUMBER, "_" + wxString('9', digits)) + 4);
}

void ProgramEditor::onStyleNeeded(wxStyledTextEvent& event) {
  // From the start of the first line not styled yet up to what is shown.
  const int start = PositionFromLine(LineFromPosition(GetEndStyled()));
  const int end = event.GetPosition();
  if (end <= start) return;
  const wxCharBuffer bytes = GetTextRangeRaw(start, end);
  std::string styles = commentStyles(bytes.data(), bytes.length());
  StartStyling(start);
  SetStyleBytes(static_cast<int>(styles.size()), styles.data());
}

void ProgramEditor::onModified(wxStyledTextEvent& event) {
  ascii = Ascii::Unknown;
  // Zero characters at position zero is a true pair for any text, so the next search can start
  // from it.
  lastCharacters = lastPosition = 0;
  if (event.GetLinesAdded() != 0) fitLineNumberMargin();
  event.Skip();
}

void ProgramEditor::onSavePoint(wxStyledTextEvent& event) {
  modifiedMayHaveChanged();
  event.Skip();
}

void ProgramEditor::modifiedMayHaveChanged() {
  if (onModifiedChange) onModifiedChange();
}

void ProgramEditor::DoSetValue(const wxString& value, int flags) {
  if (flags & SetValue_SelectionOnly) {
    wxStyledTextCtrl::DoSetValue(value, flags);
    return;
  }
  replaceText(value.utf8_str(), value.find("\r\n") != wxString::npos);
}

std::string ProgramEditor::utf8Text() {
  const wxCharBuffer bytes = GetTextRaw();
  return std::string(bytes.data(), bytes.length());
}

bool ProgramEditor::setUtf8Text(const std::string& utf8) {
  // The control takes the text as a C string, which would end at the first zero byte and lose the
  // rest.
  if (utf8.find('\0') != std::string::npos) return false;
  replaceText(utf8.c_str(), utf8.find("\r\n") != std::string::npos);
  return true;
}

bool ProgramEditor::holdText(const std::string& utf8) {
  const std::string previous = utf8Text();
  const bool wasModified = IsModified();
  const long insertion = GetInsertionPoint();
  // The bytes go in as they are: a big text converted twice would take seconds.
  if (setUtf8Text(utf8) && static_cast<std::size_t>(GetTextLength()) == utf8.size()) return true;
  // Replacing the text marks it unmodified, so the earlier modified state and caret are put back
  // afterwards.
  setUtf8Text(previous);
  if (wasModified) MarkDirty();
  SetInsertionPoint(insertion);
  return false;
}

void ProgramEditor::replaceText(const char* utf8, bool crlf) {
  // As a text control does: the new text is not a change, and it replaces
  // whatever was there also while the editor is read-only. No undo leads back
  // to the text it replaced.
  const bool readOnly = GetReadOnly();
  // The control ignores text changes while read-only, so the lock is lifted for the replacement
  // and then restored.
  SetReadOnly(false);
  SetUndoCollection(false);
  SetTextRaw(utf8);
  SetUndoCollection(true);
  EmptyUndoBuffer();
  SetReadOnly(readOnly);
  // New lines take the text's line end.
  SetEOLMode(crlf ? wxSTC_EOL_CRLF : wxSTC_EOL_LF);
  MarkerDeleteAll(ERROR_MARKER);
  MarkerDeleteAll(ERROR_LINE_MARKER);
  DiscardEdits();
}

void ProgramEditor::MarkDirty() {
  // A flag of its own, because the control's modified state only follows its undo history. Undoing
  // back to the save point does not clear it; DiscardEdits does.
  markedDirty = true;
  modifiedMayHaveChanged();
}

void ProgramEditor::DiscardEdits() {
  markedDirty = false;
  SetSavePoint();
  modifiedMayHaveChanged();
}

bool ProgramEditor::IsModified() const {
  return markedDirty || GetModify();
}

void ProgramEditor::SetInsertionPoint(long position) {
  GotoPos(static_cast<int>(position == -1 ? GetLastPosition() : position));
}

long ProgramEditor::positionFromCharacter(long characters) {
  const long length = GetTextLength();
  if (characters <= 0) return 0;
  // Equal character and byte counts mean one byte per character, so positions need no search. The
  // answer is kept until the text changes.
  if (ascii == Ascii::Unknown)
    ascii = CountCharacters(0, static_cast<int>(length)) == length ? Ascii::Yes : Ascii::No;
  if (ascii == Ascii::Yes) return std::min(characters, length);
  long fromCharacters = 0, fromPosition = 0;
  // Walks from the last result when that is nearer than the start. With 1000 cached, character
  // 1010 is 10 steps away, but character 300 would be 700 away and is counted from 0.
  if (std::labs(characters - lastCharacters) < characters) {
    fromCharacters = lastCharacters;
    fromPosition = lastPosition;
  }
  // 0 for a place past the text's end (a place past 0 is never 0).
  long position = PositionRelative(static_cast<int>(fromPosition),
                                   static_cast<int>(characters - fromCharacters));
  if (position == 0) return length;
  lastCharacters = characters;
  lastPosition = position;
  return position;
}

void ProgramEditor::markRunLine(long position) {
  const int line = LineFromPosition(static_cast<int>(position));
  // The mark is already on this line, so repeated calls during a run do not remove and redraw it.
  if (MarkerGet(line) & (1 << RUN_MARKER)) return;
  MarkerDeleteAll(RUN_MARKER);
  MarkerAdd(line, RUN_MARKER);
}

void ProgramEditor::clearRunLine() {
  MarkerDeleteAll(RUN_MARKER);
}

void ProgramEditor::markErrorLine(long position) {
  clearErrorLine();
  const int line = LineFromPosition(static_cast<int>(position));
  MarkerAdd(line, ERROR_MARKER);
  MarkerAdd(line, ERROR_LINE_MARKER);
}

void ProgramEditor::clearErrorLine() {
  MarkerDeleteAll(ERROR_MARKER);
  MarkerDeleteAll(ERROR_LINE_MARKER);
}

void ProgramEditor::showRunLine(long position) {
  markRunLine(position);
  EnsureCaretVisible();
}

void ProgramEditor::placeErrorCaret(long position) {
  SetFocusFromKbd();
  SetInsertionPoint(position);
  // Reads the caret back instead of using the argument, since -1 stands for the end of the text
  // and is resolved by SetInsertionPoint.
  markErrorLine(GetInsertionPoint());
}

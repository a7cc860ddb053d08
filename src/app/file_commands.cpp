// The program file commands of the main window: New, Open, Save, Save As and
// Goto Line, and the loading and saving of the editor text.
#include <wx/filename.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/my_frame.h"
#include "app/program_editor.h"
#include "app/recent_files_menu.h"
#include "app/save_target.h"
#include "app/settings.h"
#include "common/prompts.h"
#include "common/text_file.h"
#include "program/line_table.h"
#include "run/ser_poller.h"

namespace {

const char* const PROGRAM_WILDCARD =
    "Program Files(*.frq)|*.frq|Text Files(*.txt)|*.txt|All files(*.*)|*.*";

// The Open and Save As dialogs: one program file, starting in the program folder.
prompts::FileChoice askForProgramFile(const char* message, prompts::FileMode mode,
                                      const wxString& folder) {
  prompts::FileRequest request;
  request.message = message;
  request.folder = folder.utf8_string();
  request.wildcard = PROGRAM_WILDCARD;
  request.mode = mode;
  return prompts::current().chooseFiles(request);
}

// Past this size a load or a save can take a second or more: the window says
// what it is doing and shows the busy pointer meanwhile.
constexpr unsigned long long LONG_FILE_WORK_BYTES = 8ull << 20;

// The busy pointer and a status text while a long load or save blocks the
// window; both go when it ends.
class LongFileWork {
 public:
  LongFileWork(wxFrame* frame, unsigned long long bytes, const std::string& what) {
    if (bytes < LONG_FILE_WORK_BYTES || !frame->GetStatusBar()) return;
    frame_ = frame;
    busy_ = std::make_unique<wxBusyCursor>();
    frame->SetStatusText(wxString::FromUTF8(what + " (" + sizeText(bytes) + ")..."), 0);
    frame->GetStatusBar()->Update();
  }
  ~LongFileWork() {
    if (frame_) frame_->SetStatusText(wxString(), 0);
  }

 private:
  wxFrame* frame_ = nullptr;
  std::unique_ptr<wxBusyCursor> busy_;
};

std::string nameOf(const wxString& path) {
  return wxFileName(path).GetFullName().utf8_string();
}

}  // namespace

bool MyFrame::loadProgram(const wxString& path) {
  LoadedText text;
  std::string error;
  const FileStamp before = stampOf(path.utf8_string());
  const LongFileWork work(this, before.size, "Opening " + nameOf(path));
  if (!readTextFile(path.utf8_string(), text, error)) {
    prompts::inform("Could not open the file " + path.utf8_string() + " (" + error + ").",
                    "Open File", prompts::Icon::Error);
    return false;
  }
  // The editor must hold the text whole, or Save would write less than the file held
  // (the control's text ends at a zero byte). Checked on what the editor took, so that
  // any text it cannot hold is refused, and the editor is put back as it was. The
  // bytes go in as they are: a big text converted twice would take seconds.
  const std::string previous = programEditor->utf8Text();
  const bool wasModified = programEditor->IsModified();
  const long insertion = programEditor->GetInsertionPoint();
  if (!programEditor->setUtf8Text(text.utf8) ||
      static_cast<std::size_t>(programEditor->GetTextLength()) != text.utf8.size()) {
    programEditor->setUtf8Text(previous);
    if (wasModified) programEditor->MarkDirty();
    programEditor->SetInsertionPoint(insertion);
    const std::string why = text.utf8.find('\0') != std::string::npos
                                ? "it holds a zero byte (is it a binary file?)"
                                : "the editor cannot hold its text whole";
    prompts::inform("Could not open the file " + path.utf8_string() + ": " + why + ".", "Open File",
                    prompts::Icon::Error);
    return false;
  }
  programEditor->DiscardEdits();
  programEncoding = text.encoding;
  diskStamp = before;
  return true;
}

bool MyFrame::saveProgram(const wxString& path) {
  const LongFileWork work(this, static_cast<unsigned long long>(programEditor->GetTextLength()),
                          "Saving " + nameOf(path));
  TextEncoding used = programEncoding;
  // The editor's bytes as they are: a big text converted on its way would
  // keep the window waiting before the file is even opened.
  const std::string bytes = encodeText(programEditor->utf8Text(), programEncoding, &used);
  std::string error;
  if (!writeFileBytes(path.utf8_string(), bytes, error)) {
    prompts::inform("Could not save the file " + path.utf8_string() + " (" + error + ").",
                    "Save File", prompts::Icon::Error);
    return false;
  }
  programEncoding = used;
  programEditor->DiscardEdits();
  diskStamp = stampOf(path.utf8_string());
  return true;
}

void MyFrame::adoptFile(const wxString& path) {
  const wxFileName name(path);
  fileName = name.GetFullName();
  programDir = name.GetPath();
  programPath = path;
}

void MyFrame::writeFileSettings() {
  Settings settings(appDir, true);
  settings.write("filename", fileName);
  settings.write("dir", programDir);
  settings.write("path", programPath);
  if (recentFiles) recentFiles->write(settings);
}

bool MyFrame::hasUnsavedEdits() const {
  return programEditor && programEditor->IsModified();
}

bool MyFrame::offerToSaveEdits(const char* title) {
  if (!hasUnsavedEdits()) return true;
  // Named after the file Save writes (fileName can lag behind it after "-r").
  const std::string text =
      programPath.empty()
          ? std::string("Save the new program?")
          : "Save the changes to " + wxFileName(programPath).GetFullName().utf8_string() + "?";
  switch (prompts::askToSave(text, title)) {
    case prompts::Answer::Save:
      return saveEditorText();
    case prompts::Answer::Discard:
      return true;
    default:
      return false;
  }
}

bool MyFrame::saveEditorText() {
  if (programPath.empty()) return saveUnderChosenName();
  // Another program may have changed or replaced the file since it was
  // opened or saved here: Save would drop that without a word.
  const FileStamp now = stampOf(programPath.utf8_string());
  if (now.exists && now != diskStamp &&
      !prompts::confirm("The file " + programPath.utf8_string() +
                            " was changed on disk since Vorn opened or saved it.\n"
                            "Save replaces that version with the text in the editor.",
                        "Save File", prompts::Icon::Warning)) {
    return false;
  }
  return saveProgram(programPath);
}

bool MyFrame::saveUnderChosenName() {
  prompts::FileRequest request;
  request.message = "Save program file";
  request.folder = programDir.utf8_string();
  request.wildcard = PROGRAM_WILDCARD;
  // A name without an extension saved as a program file is given its
  // extension, so that Open's "Program Files" filter shows it; a file that is
  // there under the name is replaced only when the user says so.
  const std::string chosen = chooseSaveTarget(request, ".frq", "Save File");
  if (chosen.empty()) return false;
  const wxString path = wxString::FromUTF8(chosen);
  // The title and settings name a file only when it holds the text.
  if (!saveProgram(path)) return false;
  adoptFile(path);
  if (recentFiles) recentFiles->add(path.utf8_string());
  writeFileSettings();
  showTitle(programPath + " - Vorn");
  return true;
}

void MyFrame::onNew(wxCommandEvent&) {
  if (!offerToSaveEdits("New File")) return;
  programEditor->SetValue(wxString());
  fileName.clear();
  programPath.clear();
  // A text that never had a file is written as UTF-8, so it reads back as written.
  programEncoding = TextEncoding::Utf8;
  showTitle("Vorn");
}

void MyFrame::onOpen(wxCommandEvent&) {
  if (refuseWhileRunning("Open File")) return;
  if (!offerToSaveEdits("Open File")) return;
  const prompts::FileChoice choice =
      askForProgramFile("Open a program file", prompts::FileMode::Open, programDir);
  if (!choice.ok || choice.paths.empty()) return;
  openProgramFile(wxString::FromUTF8(choice.paths.front()));
}

void MyFrame::openProgramFile(const wxString& path) {
  // A file that did not load is not adopted, so Save cannot overwrite it.
  if (!loadProgram(path)) return;
  adoptFile(path);
  if (recentFiles) recentFiles->add(path.utf8_string());
  writeFileSettings();
  showTitle(programPath + " - Vorn");
  programEditor->SetFocus();
}

void MyFrame::onRecentFile(wxCommandEvent& event) {
  const std::string path = recentFiles ? recentFiles->pathOf(event.GetId()) : std::string();
  if (path.empty()) return;
  if (refuseWhileRunning("Open File")) return;
  // A file that is gone leaves the list (a file that is there but cannot be
  // read stays: the reason may pass, and Open tells it).
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::u8path(path), error) && !error) {
    recentFiles->remove(path);
    {
      Settings settings(appDir, true);
      recentFiles->write(settings);
    }
    prompts::inform(
        "The file " + path + " is no longer there. It is taken off the list of recent files.",
        "Open File", prompts::Icon::Warning);
    return;
  }
  if (!offerToSaveEdits("Open File")) return;
  openProgramFile(wxString::FromUTF8(path));
}

void MyFrame::onSave(wxCommandEvent&) {
  saveEditorText();
}

void MyFrame::onSaveAs(wxCommandEvent&) {
  saveUnderChosenName();
}

void MyFrame::onGotoLine(wxCommandEvent&) {
  if (refuseWhileRunning("Goto Line")) return;
  const prompts::TextAnswer answer =
      prompts::current().enterText("Enter line number", "Please enter program line number", "");
  if (!answer.ok) return;
  long n = 0;
  if (!wxString::FromUTF8(answer.text).ToLong(&n, 10)) {
    prompts::inform("Invalid line number.   ", " Error ", prompts::Icon::Error);
    return;
  }
  if (n < 1) return;
  // One byte per editor position, so offsets in the index are editor positions.
  const std::string text = oneBytePerCharacter(programEditor->GetValue().ToStdWstring());
  buildLineTable(text.c_str());
  // The line index ends at line 65535: a later line of a longer text cannot be
  // reached, and going to the index's last line instead would mislead.
  const long count = lineTable.lineCount;
  if (n > count && count == LINE_TABLE_ENTRIES - 1 &&
      text.find('\n', lineTable.lineStarts[count - 1]) != std::string::npos) {
    prompts::inform("Goto Line reaches lines 1 to " + std::to_string(count) + " only.   ",
                    "Goto Line");
    return;
  }
  programEditor->SetFocus();
  programEditor->SetInsertionPoint(programEditor->positionFromCharacter(editorLineStart(n)));
  // Past the end the caret goes to the last line: the status bar says so.
  if (n > count) {
    SetStatusText(
        wxString::Format("Line %ld is past the end: the caret is on line %ld, the last.", n, count),
        0);
  }
}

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
                                      const std::string& folder) {
  prompts::FileRequest request;
  request.message = message;
  request.folder = folder;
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
  const LongFileWork work(this, stampOf(path.utf8_string()).size, "Opening " + nameOf(path));
  std::string message;
  if (!file->load(path.utf8_string(), message)) {
    prompts::inform(message, "Open File", prompts::Icon::Error);
    return false;
  }
  return true;
}

bool MyFrame::saveProgram(const wxString& path) {
  const LongFileWork work(this, static_cast<unsigned long long>(programEditor->GetTextLength()),
                          "Saving " + nameOf(path));
  std::string message;
  if (!file->save(path.utf8_string(), message)) {
    prompts::inform(message, "Save File", prompts::Icon::Error);
    return false;
  }
  return true;
}

void MyFrame::writeFileSettings() {
  Settings settings(appDir, true);
  settings.write("filename", wxString::FromUTF8(file->name()));
  settings.write("dir", wxString::FromUTF8(file->folder()));
  settings.write("path", wxString::FromUTF8(file->path()));
  if (recentFiles) recentFiles->write(settings);
}

bool MyFrame::hasUnsavedEdits() const {
  return file && file->hasUnsavedEdits();
}

bool MyFrame::offerToSaveEdits(const char* title) {
  if (!hasUnsavedEdits()) return true;
  switch (prompts::askToSave(file->saveQuestion(), title)) {
    case prompts::Answer::Save:
      return saveEditorText();
    case prompts::Answer::Discard:
      return true;
    default:
      return false;
  }
}

bool MyFrame::saveEditorText() {
  if (file->path().empty()) return saveUnderChosenName();
  // Another program may have changed or replaced the file since it was
  // opened or saved here: Save would drop that without a word.
  if (file->changedOnDisk() &&
      !prompts::confirm("The file " + file->path() +
                            " was changed on disk since Vorn opened or saved it.\n"
                            "Save replaces that version with the text in the editor.",
                        "Save File", prompts::Icon::Warning)) {
    return false;
  }
  return saveProgram(wxString::FromUTF8(file->path()));
}

bool MyFrame::saveUnderChosenName() {
  prompts::FileRequest request;
  request.message = "Save program file";
  request.folder = file->folder();
  request.wildcard = PROGRAM_WILDCARD;
  // A name without an extension saved as a program file is given its
  // extension, so that Open's "Program Files" filter shows it; a file that is
  // there under the name is replaced only when the user says so.
  const std::string chosen = chooseSaveTarget(request, ".frq", "Save File");
  if (chosen.empty()) return false;
  const wxString path = wxString::FromUTF8(chosen);
  // The title and settings name a file only when it holds the text.
  if (!saveProgram(path)) return false;
  file->adopt(chosen);
  if (recentFiles) recentFiles->add(chosen);
  writeFileSettings();
  showFileTitle();
  return true;
}

void MyFrame::onNew(wxCommandEvent&) {
  if (!offerToSaveEdits("New File")) return;
  file->startNew();
  showFileTitle();
}

void MyFrame::onOpen(wxCommandEvent&) {
  if (refuseWhileRunning("Open File")) return;
  if (!offerToSaveEdits("Open File")) return;
  const prompts::FileChoice choice =
      askForProgramFile("Open a program file", prompts::FileMode::Open, file->folder());
  if (!choice.ok || choice.paths.empty()) return;
  openProgramFile(wxString::FromUTF8(choice.paths.front()));
}

void MyFrame::openProgramFile(const wxString& path) {
  // A file that did not load is not adopted, so Save cannot overwrite it.
  if (!loadProgram(path)) return;
  file->adopt(path.utf8_string());
  if (recentFiles) recentFiles->add(path.utf8_string());
  writeFileSettings();
  showFileTitle();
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
  // The index is the editor text's own, not the one of the program being run.
  const std::string text = oneBytePerCharacter(programEditor->GetValue().ToStdWstring());
  LineTable lines;
  allocateLineTable(lines);
  buildLineTable(lines, text.c_str());
  // The line index ends at line 65535: a later line of a longer text cannot be
  // reached, and going to the index's last line instead would mislead.
  const long count = lines.lineCount;
  if (n > count && count == LINE_TABLE_ENTRIES - 1 &&
      text.find('\n', lines.lineStarts[count - 1]) != std::string::npos) {
    prompts::inform("Goto Line reaches lines 1 to " + std::to_string(count) + " only.   ",
                    "Goto Line");
    return;
  }
  programEditor->SetFocus();
  programEditor->SetInsertionPoint(programEditor->positionFromCharacter(editorLineStart(lines, n)));
  // Past the end the caret goes to the last line: the status bar says so.
  if (n > count) {
    SetStatusText(
        wxString::Format("Line %ld is past the end: the caret is on line %ld, the last.", n, count),
        0);
  }
}

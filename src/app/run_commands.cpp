// The run commands of the main window: Run, Run Stand Alone, Stop, the three
// run controls and GRS Hits. Their logic lives in src/run; these handlers
// only connect it to the window.
#include <wx/filename.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <chrono>
#include <string>

#include "app/my_frame.h"
#include "app/program_editor.h"
#include "common/prompts.h"
#include "common/text_file.h"
#include "run/frequency_plot_ui.h"
#include "run/grs_hits.h"
#include "run/run_program.h"
#include "run/ser_poller.h"

namespace {

class EditorForRun : public RunEditor {
 public:
  explicit EditorForRun(ProgramEditor* editor) : editor_(editor) {}
  void focus() override { editor_->SetFocus(); }
  std::string text() override { return editor_->GetValue().utf8_string(); }
  void setEditable(bool editable) override {
    // A new run leaves the last one's marks behind.
    if (!editable) {
      editor_->clearRunLine();
      editor_->clearErrorLine();
    }
    editor_->SetEditable(editable);
  }

 private:
  ProgramEditor* editor_;
};

}  // namespace

void MyFrame::onRun(wxCommandEvent&) {
  programEditor->SetFocus();
  runProgram(false);
}

void MyFrame::onRunStandAlone(wxCommandEvent&) {
  runProgram(true);
}

void MyFrame::runProgram(bool standAlone) {
  const wxBusyCursor busy;
  // Run given right after Stop waits for the stop to go out; it is refused
  // only while a monitored run is polled.
  const auto claim = takeDevice("Allready Running, use stop", "Error");
  if (!claim.owns_lock()) return;
  EditorForRun editor(programEditor);
  const CommandOutcome outcome = ::runProgram(device, *poller, editor, standAlone);
  if (outcome == CommandOutcome::Done) {
    if (!standAlone) {
      // A new monitored run: its own log, plot and progress.
      runLog.clear();
      frequencyPlot->clear();
      runStartedAt = std::chrono::steady_clock::now();
      displayControls.showProgress(RunProgress{});
    }
    GeneratorState state;
    // A monitored run shows its line from the first changed reply on.
    state.kind = standAlone ? GeneratorState::Kind::StandAlone : GeneratorState::Kind::Running;
    displayControls.showGenerator(state);
  } else {
    noteOutcome(outcome);
  }
  if (!standAlone && poller->isRunning.load() == 1) notebook->SetSelection(0);
}

void MyFrame::onStop(wxCommandEvent&) {
  if (poller) poller->stopRequest = 1;
}

void MyFrame::onRunControl4(wxCommandEvent&) {
  if (poller && poller->isRunning.load() != 0) poller->control4Request = 1;
}

void MyFrame::onRunControl6(wxCommandEvent&) {
  if (poller && poller->isRunning.load() != 0) poller->control6Request = 1;
}

void MyFrame::onRunControl7(wxCommandEvent&) {
  if (poller && poller->isRunning.load() != 0) poller->control7Request = 1;
}

void MyFrame::onRunControlsUpdate(wxUpdateUIEvent& event) {
  event.Enable(poller && poller->isRunning.load() != 0);
}

void MyFrame::onGrsHits(wxCommandEvent&) {
  showGrsHits();
}

void MyFrame::showGrsHits() {
  if (refuseWhileRunning("GRS Hits")) return;
  if (grsHitList.hitCount == 0) {
    prompts::inform("No GRS Hits", "GRS Hits");
    return;
  }
  if (!offerToSaveEdits("GRS Hits")) return;
  const std::string text = grsHitsText();
  programEditor->SetValue(wxString(text.data(), wxConvISO8859_1, text.size()));
  // The hits are in no file yet: they count as unsaved edits.
  programEditor->MarkDirty();
}

void MyFrame::logShownStatus() {
  RunLogEntry entry;
  entry.when = std::chrono::system_clock::now();
  // The status line's text after its caption ("Status          : ").
  const std::string status = stateLabel->GetLabelText().utf8_string();
  const std::size_t colon = status.find(": ");
  entry.status = colon == std::string::npos ? status : status.substr(colon + 2);
  for (int row = 0; row < 6; ++row)
    entry.rows[row] = channelLabels[row]->GetLabelText().utf8_string();
  runLog.add(entry);
  if (runStartedAt) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - *runStartedAt).count();
    frequencyPlot->add(seconds, rowFrequency(entry.rows[0]), rowFrequency(entry.rows[1]));
  }
}

void MyFrame::onSaveRunLog(wxCommandEvent&) {
  if (runLog.entries().empty()) {
    prompts::inform("The run log is empty: it fills during a monitored run.", "Save Run Log");
    return;
  }
  prompts::FileRequest request;
  request.message = "Save the run log";
  request.folder = programDir.utf8_string();
  request.defaultName = "run-log.csv";
  request.wildcard = "CSV Files(*.csv)|*.csv|All files(*.*)|*.*";
  request.mode = prompts::FileMode::Save;
  const prompts::FileChoice choice = prompts::current().chooseFiles(request);
  if (!choice.ok || choice.paths.empty()) return;
  wxString path = wxString::FromUTF8(choice.paths.front());
  if (choice.filter == 0 && !wxFileName(path).HasExt()) path += ".csv";
  std::string error;
  if (!writeFileBytes(path.utf8_string(), runLog.csv(), error)) {
    prompts::inform("Could not save the run log " + path.utf8_string() + " (" + error + ").",
                    "Save Run Log", prompts::Icon::Error);
    return;
  }
  SetStatusText("Run log saved to " + path, 0);
}

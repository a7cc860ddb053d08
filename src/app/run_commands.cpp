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
#include "app/save_target.h"
#include "common/prompts.h"
#include "common/text_file.h"
#include "run/frequency_plot_ui.h"
#include "run/grs_hits.h"
#include "run/run_log.h"
#include "run/run_program.h"
#include "run/ser_poller.h"

namespace {

class EditorForRun : public RunEditor {
 public:
  explicit EditorForRun(ProgramEditor* editor) : editor_(editor) {}
  void focus() override { editor_->SetFocus(); }
  std::string text() override { return editor_->GetValue().utf8_string(); }
  std::uint64_t textBytes() override {
    return static_cast<std::uint64_t>(editor_->GetTextLength());
  }
  void setEditable(bool editable) override {
    // A new run leaves the last one's marks behind.
    if (!editable) {
      editor_->clearRunLine();
      editor_->clearErrorLine();
    }
    editor_->setEditable(editable);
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
  // Its waits keep the window painted, as the maintenance commands' do.
  const CommandOutcome outcome = ::runProgram(generatorInUse.device(), *generatorInUse.poller(),
                                              editor, &generatorInUse.programLines(), standAlone,
                                              {}, [this] { maintenanceWindow.keepAlive(); });
  if (outcome == CommandOutcome::Done) {
    if (standAlone) {
      // This run is not polled: the rows, times and bar of the last
      // monitored run go, but its record (plot, run log) stays until the
      // next monitored run starts.
      clearRunView("Stand-alone run (not polled)");
    } else {
      // A new monitored run: a record of its own, however alike the last one
      // looked; its plot and progress start empty.
      generatorInUse.startMonitoredRun();
      // Until the first reply: started, nothing known yet.
      clearRunView("Running");
      pageWidgets.frequencyPlot->clear();
      pageWidgets.frequencyPlot->setNow(0, true);
    }
    GeneratorState state;
    // A monitored run shows its line from the first changed reply on.
    state.kind = standAlone ? GeneratorState::Kind::StandAlone : GeneratorState::Kind::Running;
    displayControls.showGenerator(state);
    if (standAlone) showStandAloneStart();
  } else {
    noteOutcome(outcome);
  }
  if (!standAlone && generatorInUse.runGoing()) pageWidgets.notebook->SetSelection(0);
  // Read-only first while the program was sent, then while the run is polled.
  showEditorState(programEditor->IsEditable());
}

void MyFrame::onStop(wxCommandEvent&) {
  generatorInUse.requestStop();
}

void MyFrame::onRunControl4(wxCommandEvent&) {
  generatorInUse.requestControl(4);
}

void MyFrame::onRunControl6(wxCommandEvent&) {
  generatorInUse.requestControl(6);
}

void MyFrame::onRunControl7(wxCommandEvent&) {
  generatorInUse.requestControl(7);
}

void MyFrame::onRunControlsUpdate(wxUpdateUIEvent& event) {
  event.Enable(generatorInUse.runGoing());
}

void MyFrame::onGrsHits(wxCommandEvent&) {
  showGrsHits();
}

void MyFrame::showGrsHits() {
  if (refuseWhileRunning("GRS Hits")) return;
  if (generatorInUse.grsHits().hitCount == 0) {
    prompts::inform("No GRS Hits", "GRS Hits");
    return;
  }
  if (!offerToSaveEdits("GRS Hits")) return;
  const std::string text = grsHitsText(generatorInUse.grsHits());
  // The hits are in no file yet: they count as unsaved edits, and Save asks
  // for a name rather than overwrite the program they came from.
  if (!file->takeUnnamedText(wxString(text.data(), wxConvISO8859_1, text.size()).utf8_string()))
    return;
  showFileTitle();
}

void MyFrame::recordSample(const RunSample& sample) {
  const std::optional<RunRecord>& monitoredRun = generatorInUse.monitoredRun();
  if (!monitoredRun) return;
  // No value (a failed poll, a pause, the end) leaves a gap in the lines; a
  // log scale has no place for 0 Hz either.
  const auto plotted = [&sample](int row) {
    const std::optional<double> hertz = sample.hertz(row);
    return hertz && *hertz > 0 ? hertz : std::nullopt;
  };
  pageWidgets.frequencyPlot->add(monitoredRun->secondsAt(sample.at), plotted(0), plotted(1));
  pageWidgets.frequencyPlot->setNow(monitoredRun->secondsAt(monitoredRun->lastAt()),
                                    !monitoredRun->closed());
}

void MyFrame::clearRunView(const std::string& status) {
  // The poller is idle and its last display operations are applied: the
  // page is changed here directly, in the same order.
  const std::string blank = "  ";
  for (int row = 0; row < 6; ++row) generatorInUse.display().setRow(row, &blank, &blank);
  generatorInUse.display().setTimes("  ", "  ");
  generatorInUse.display().setStatus(status);
  generatorInUse.display().showLine(0, 0);
  displayControls.finishChanges();
  displayControls.showProgress(RunProgress{});
}

void MyFrame::showEditorState(bool editable) {
  // Short enough to show whole beside the other fields at the first-start width.
  static const char* const WHILE_RUNNING = "Read-only while the run is polled";
  static const char* const WHILE_SENDING = "Read-only while the program is sent";
  if (!GetStatusBar()) return;
  const wxString shown = GetStatusBar()->GetStatusText(0);
  if (editable) {
    // The reason goes with the read-only state.
    if (shown == WHILE_RUNNING || shown == WHILE_SENDING) SetStatusText("", 0);
    return;
  }
  SetStatusText(generatorInUse.runGoing() ? WHILE_RUNNING : WHILE_SENDING, 0);
}

void MyFrame::onSaveRunLog(wxCommandEvent&) {
  const std::optional<RunRecord>& monitoredRun = generatorInUse.monitoredRun();
  if (!monitoredRun || monitoredRun->samples().empty()) {
    prompts::inform("The run log is empty: it fills during a monitored run.", "Save Run Log");
    return;
  }
  prompts::FileRequest request;
  request.message = "Save the run log";
  request.folder = file->folder();
  request.defaultName = "run-log.csv";
  request.wildcard = "CSV Files(*.csv)|*.csv|All files(*.*)|*.*";
  // The same question as Save As before a file there is written over.
  const wxString path = wxString::FromUTF8(chooseSaveTarget(request, ".csv", "Save Run Log"));
  if (path.empty()) return;
  std::string error;
  if (!writeFileBytes(path.utf8_string(), runLogCsv(*monitoredRun), error)) {
    prompts::inform("Could not save the run log " + path.utf8_string() + " (" + error + ").",
                    "Save Run Log", prompts::Icon::Error);
    return;
  }
  showNote("Run log saved to " + path);
}

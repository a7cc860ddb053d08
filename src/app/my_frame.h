// The main window: editor, notebook pages with their labels, menus, tool bar,
// status bar, and the handlers of every command.
#pragma once

#include <wx/frame.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/program_file.h"
#include "common/text_file.h"
#include "device/command_outcome.h"
#include "device/ser_device.h"
#include "maintenance/maintenance_window_ui.h"
#include "run/generator_in_use.h"
#include "run/run_record.h"
#include "run/status_display_ui.h"

class wxPanel;
class wxStaticText;
class wxNotebook;
class wxGauge;
class serPoller;
class wxHtmlHelpController;
class wxSplitterWindow;
class FrequencyPlot;
class FindBar;
class RecentFilesMenu;
class WindowMemory;
struct RecoveredText;
class CloseKeyWatch;
class ProgramEditor;

// The application's command line as the toolkit gives it (empty without an app).
std::vector<wxString> applicationArguments();

// The notebook below the editor and the widgets of its pages.
struct PageWidgets {
  wxNotebook* notebook = nullptr;
  // "Generator output": rows A to F under their header, the run view beside
  // them, the times and the status below.
  wxPanel* outputPage = nullptr;
  wxStaticText* headerLabel = nullptr;
  wxStaticText* ruleLabel = nullptr;
  wxStaticText* spacerLabel = nullptr;
  wxStaticText* channelLabels[6] = {};
  wxStaticText* timeLabel = nullptr;
  wxStaticText* stateLabel = nullptr;
  // The run view beside rows A to F: the plot of their frequencies, and the
  // progress bar of the run with its text.
  FrequencyPlot* frequencyPlot = nullptr;
  wxGauge* runProgress = nullptr;
  wxStaticText* progressLabel = nullptr;
  // "Error messages".
  wxPanel* errorPage = nullptr;
  wxStaticText* errorLabel = nullptr;
  // "Status messages", with the progress of a long transfer below its text
  // (hidden otherwise).
  wxPanel* messagePage = nullptr;
  wxStaticText* messageLabel = nullptr;
  wxGauge* messageProgress = nullptr;
};

class MyFrame : public wxFrame {
 public:
  // args: the command line, program name first (decides appDir and so the
  // settings file; "-r" file loads that file).
  MyFrame(const wxString& title, const wxPoint& pos, const wxSize& size,
          long style = wxDEFAULT_FRAME_STYLE,
          const std::vector<wxString>& args = applicationArguments());
  ~MyFrame() override;

  // The find bar under the program editor, made when first asked for (it is
  // hidden until Find opens it).
  FindBar* editorFindBar();

  // Handlers, routed by the event table.
  void onExit(wxCommandEvent& event);
  void onAbout(wxCommandEvent& event);
  void onHelp(wxCommandEvent& event);
  // Help > Keyboard shortcuts: the help book at its page of keys.
  void onKeyboardShortcuts(wxCommandEvent& event);
  void onUpgradeFirmware(wxCommandEvent& event);
  void onOpen(wxCommandEvent& event);
  void onNew(wxCommandEvent& event);
  void onSaveAs(wxCommandEvent& event);
  void onSave(wxCommandEvent& event);
  void onRun(wxCommandEvent& event);
  void onStop(wxCommandEvent& event);
  void onRunControl4(wxCommandEvent& event);
  void onRunControl6(wxCommandEvent& event);
  void onRunControl7(wxCommandEvent& event);
  void onCopyToRire(wxCommandEvent& event);
  void onCopyToAutorun(wxCommandEvent& event);
  void onDeleteAutorun(wxCommandEvent& event);
  void onProperties(wxCommandEvent& event);
  void onPrepareFirmware(wxCommandEvent& event);
  void onDeviceInfo(wxCommandEvent& event);
  void onKeypadStatus(wxCommandEvent& event);
  void onRunStandAlone(wxCommandEvent& event);
  void onGotoLine(wxCommandEvent& event);
  void onGrsHits(wxCommandEvent& event);
  void onSaveRunLog(wxCommandEvent& event);
  // A file of the "Recent Files" submenu (wxID_FILE1 to wxID_FILE8).
  void onRecentFile(wxCommandEvent& event);
  void onNoAction(wxCommandEvent& event);
  void onClose(wxCloseEvent& event);
  void onRunControlsUpdate(wxUpdateUIEvent& event);
  // Greys the commands that would talk to the generator or replace the
  // editor's text while another command holds the generator.
  void onCommandUpdate(wxUpdateUIEvent& event);
  // "Recent Files": greyed while the list is empty or a command holds the generator.
  void onRecentFilesUpdate(wxUpdateUIEvent& event);
  // Every command passes here: a close request that comes while one runs
  // (its waits keep the window painted and so let the request through) is
  // held back until it ends, and an exception that escapes a handler is
  // reported there instead of ending the program.
  bool ProcessEvent(wxEvent& event) override;
  // Whether a command is under way that holds the generator.
  bool commandHoldsDevice() const { return deviceClaimDepth > 0; }

  // The process is told to end (SIGTERM, SIGHUP, SIGINT): the unsaved text
  // goes to the recovery file at once, then Exit's stop (after the command
  // that holds the generator, if one does), then the process ends with
  // 128 + signal.
  void endOnSignal(int signal);
  // The display is gone: the same without touching any window; the process
  // ends with 1. Never returns.
  [[noreturn]] void endOnLostDisplay();
  // Keeps the editor's text in a recovery file of its own when it has unsaved
  // edits; true when it did. A later keep of this window replaces its earlier
  // one (that text is the window's, and older).
  bool keepUnsavedText();
  // The recovery file this window kept its text in last.
  const std::string& recoveryFileName() const { return keptTextFile; }
  // At start-up: the saves cut short and the texts kept by earlier runs.
  void offerRecovery();
  void offerRecoveredText(const RecoveredText& kept);
  // After an exception escaped a handler: tells the user, and keeps the
  // editor's text in the recovery file as well.
  void reportEscapedException(const std::string& what);
  // Keys that must reach their command before the menu bar takes them.
  void onCharHook(wxKeyEvent& event);

  void runProgram(bool standAlone);
  // The status bar's generator state after a command that talked to it:
  // ready after it answered, not found when its node did not open.
  void noteOutcome(CommandOutcome outcome);
  void showGrsHits();
  // Shows what the poller has handed over: each sample into the record of
  // its run, and every view drawn from it.
  void applyDisplay();
  // A sample the record of the monitored run took, on this thread: the plot.
  void recordSample(const RunSample& sample);
  // What the current (or last) monitored run produced: the plot and Save
  // Run Log draw from it. None before the first one.
  const std::optional<RunRecord>& monitoredRun() const { return generatorInUse.monitoredRun(); }
  // The generator in use: its link, poller and run.
  GeneratorInUse& generator() { return generatorInUse; }
  // The window side of the run display (labels, status bar state, progress).
  WxDisplayControls& runControls() { return displayControls; }
  // Shows the chosen generator's serial number in status bar field 2, whole.
  void showSerialNumber(const wxString& serial);
  // The same for a generator on the network.
  void showNetworkAddress(const wxString& address);
  // Field 2's text in full, whether the field shows it or its short form.
  wxString generatorChoice() const { return generatorChoiceText; }
  // A note of an action in status bar field 0. It holds until the next
  // action (a command, an edit); one too long for the field is also a line
  // of its own on the "Status messages" page.
  void showNote(const wxString& text);
  // The next action began: the last action's note goes, a note of a state
  // that still lasts (the editor read-only) stays.
  void clearActionNote();
  // After a stand-alone run started: the generator's field tells when. The
  // window does not poll such a run, so it cannot tell when it ends.
  void showStandAloneStart();

  // The notebook and its pages' widgets, to read what they show.
  const PageWidgets& pages() const { return pageWidgets; }
  // The editor that holds the program's text, and the program file it holds.
  ProgramEditor* editor() const { return programEditor; }
  const ProgramFile& programFile() const { return *file; }
  // The program's own folder: it names the settings file.
  const wxString& appFolder() const { return appDir; }
  // The editor's font size in points from the settings, 6 to 72; 0 (the
  // toolkit's default font) for a missing or other value.
  int editorFontSize() const { return editFontSize; }
  // The chosen generator's serial number as the settings keep it.
  const wxString& chosenSerial() const { return usbSerial; }
  // The divider between the editor (with its find bar) above and the notebook.
  wxSplitterWindow* divider() const { return splitter; }
  // The window's place, size, divider and page, kept between starts.
  const WindowMemory& memory() const { return *windowMemory; }
  // Where Help looks for the book, in order (set from the program's folder at
  // start); another list for the Help commands that follow.
  const std::vector<std::string>& helpBookPlaces() const { return helpPlaces; }
  void lookForHelpBookIn(std::vector<std::string> places) { helpPlaces = std::move(places); }

 private:
  wxString usbSerial;
  // The editor, made with the window and gone with it; the program file in it.
  ProgramEditor* programEditor = nullptr;
  std::unique_ptr<ProgramFile> file;
  wxString appDir;
  int editFontSize = 0;
  // Whether the command line's file was loaded at start.
  bool startupLoaded = false;
  PageWidgets pageWidgets;
  wxSplitterWindow* splitter = nullptr;
  // Made at its first use: see editorFindBar().
  FindBar* findBar = nullptr;
  std::unique_ptr<RecentFilesMenu> recentFiles;
  std::unique_ptr<WindowMemory> windowMemory;
  // What the maintenance commands change in the window.
  WxMaintenanceWindow maintenanceWindow;
  // The help viewer of this window, made by the first Help and used by every
  // later one; its help window goes with it.
  std::unique_ptr<wxHtmlHelpController> helpController;
  bool helpBookLoaded = false;
  std::vector<std::string> helpPlaces;

  // The window side of the run display, and the generator in use, which
  // draws through it.
  WxDisplayControls displayControls;
  GeneratorInUse generatorInUse{displayControls};

  void buildPages();
  // The help viewer with the book loaded; false (and the user told where it
  // was looked for) when there is no book.
  bool openHelpBook();
  void applyStartupFile(const std::vector<wxString>& args);
  // The title: base ("Vorn", or the program's path and " - Vorn"), after a
  // "*" while the editor's text has unsaved changes.
  void showTitle(const wxString& base);
  void refreshTitle();
  // A new run on the "Generator output" page: no values, no plot, no
  // progress; the status line says what runs.
  void clearRunView(const std::string& status);
  // Why the editor refuses input, in the status bar (empty: it does not).
  void showEditorState(bool editable);
  void fitStatusFields();
  // Field 2's text in full (" USB serial: ..." or " Network generator: ...")
  // and its short form (the serial number or the address alone), shown when
  // the full one would leave the window's notes too little room.
  wxString generatorChoiceText, generatorChoiceShort;
  void showGeneratorChoice(const wxString& full, const wxString& brief);
  wxString titleBase = "Vorn";
  // Loads a file into the editor; on failure (also a text that the editor cannot
  // hold whole, such as one with a zero byte) tells the user and changes nothing.
  bool loadProgram(const wxString& path);
  // Saves the editor text; on failure tells the user.
  bool saveProgram(const wxString& path);
  // Save: to the text's file, or under a name the user chooses (Save As)
  // when it has none. False when nothing was saved (cancelled or failed).
  bool saveEditorText();
  bool saveUnderChosenName();
  // Whether the editor's text changed since it was last loaded, saved or
  // created (typed, or replaced by GRS Hits).
  bool hasUnsavedEdits() const;
  // Before a command replaces or drops a changed text: asks Save, Discard or
  // Cancel (title: the command's). True when the command may go on: nothing
  // to ask, Discard, or Save that saved.
  bool offerToSaveEdits(const char* title);
  // The title of the program file as it is now.
  void showFileTitle();
  // Open's steps once the user has chosen path and the edits are dealt with.
  void openProgramFile(const wxString& path);
  void writeFileSettings();
  // Refuses with "Not available while running" and the title while a run is
  // polled; true when it refused.
  bool refuseWhileRunning(const char* title);
  // For a command that talks to the generator: lets a pending stop or run
  // control finish, then takes the device for this thread until the lock
  // goes. While a monitored run is polled (or the poller cannot let go) it
  // shows refusal with title instead and returns a lock that owns nothing.
  std::unique_lock<std::timed_mutex> takeDevice(const char* refusal, const char* title);
  // Exit's steps: stop request, pause, close the device, end and join the
  // poller. Safe to call more than once.
  void shutDown();

  bool shutDownDone = false;
  // Exit's stop: stop request, pause, the poller ended and joined. Touches no
  // window.
  void stopPoller();
  int endingSignal = 0;
  std::string keptTextFile;
  // How deeply command handlers are nested (a question or a wait inside one
  // can let another through); the depth of the one that took the generator,
  // 0 while none holds it.
  int commandDepth = 0;
  int deviceClaimDepth = 0;
  // A close request held back until the running command ends; set while Exit
  // closes, so that its own close is not held back.
  bool closeHeld = false;
  bool exiting = false;
  // Set while Exit asks about unsaved edits: Ctrl+Q in that question is
  // the same request, not one to hold.
  bool askingToExit = false;
  // Ctrl+Q while a command runs, wherever it is pressed: held as the close box is.
  std::unique_ptr<CloseKeyWatch> closeKeyWatch;
  void noteCloseKey();
  void holdClose();
  void carryOutHeldClose();

  wxDECLARE_EVENT_TABLE();
};

// The main window: construction in start-up order, the event table, Exit and
// the window's close box, and the handlers of commands that belong to later
// work (they refuse while a run is polled and otherwise do nothing yet).
#include "app/my_frame.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/datetime.h>
#include <wx/dcclient.h>
#include <wx/filefn.h>
#include <wx/font.h>
#include <wx/gauge.h>
#include <wx/html/helpctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/close_keys.h"
#include "app/command_ids.h"
#include "app/command_line.h"
#include "app/editor_commands.h"
#include "app/find_bar.h"
#include "app/menus.h"
#include "app/program_editor.h"
#include "app/recent_files_menu.h"
#include "app/settings.h"
#include "app/window_memory.h"
#include "app/wx_prompter.h"
#include "common/app_paths.h"
#include "common/help_book.h"
#include "common/prompts.h"
#include "common/recovery.h"
#include "common/settings_text.h"
#include "run/frequency_plot_ui.h"
#include "run/ser_poller.h"

// clang-format off
wxBEGIN_EVENT_TABLE(MyFrame, wxFrame)
  EVT_MENU(ID_EXIT, MyFrame::onExit)
  EVT_MENU(wxID_ABOUT, MyFrame::onAbout)
  EVT_MENU(ID_HELP, MyFrame::onHelp)
  EVT_MENU(ID_KEYBOARD_SHORTCUTS, MyFrame::onKeyboardShortcuts)
  EVT_MENU(ID_UPGRADE_FIRMWARE, MyFrame::onUpgradeFirmware)
  EVT_MENU(ID_OPEN, MyFrame::onOpen)
  EVT_MENU(ID_NEW, MyFrame::onNew)
  EVT_MENU(ID_SAVE_AS, MyFrame::onSaveAs)
  EVT_MENU(ID_SAVE, MyFrame::onSave)
  EVT_MENU(ID_RUN, MyFrame::onRun)
  EVT_MENU(ID_STOP, MyFrame::onStop)
  EVT_MENU(ID_RUN_CONTROL4, MyFrame::onRunControl4)
  EVT_MENU(ID_RUN_CONTROL6, MyFrame::onRunControl6)
  EVT_MENU(ID_RUN_CONTROL7, MyFrame::onRunControl7)
  EVT_MENU(ID_COPY_TO_RIRE, MyFrame::onCopyToRire)
  EVT_MENU(ID_COPY_TO_AUTORUN, MyFrame::onCopyToAutorun)
  EVT_MENU(ID_DELETE_AUTORUN, MyFrame::onDeleteAutorun)
  EVT_MENU(ID_PROPERTIES, MyFrame::onProperties)
  EVT_MENU(ID_PREPARE_FIRMWARE, MyFrame::onPrepareFirmware)
  EVT_MENU(ID_DEVICE_INFO, MyFrame::onDeviceInfo)
  EVT_MENU(ID_KEYPAD_STATUS, MyFrame::onKeypadStatus)
  EVT_MENU(ID_RUN_STAND_ALONE, MyFrame::onRunStandAlone)
  EVT_MENU(ID_GOTO_LINE, MyFrame::onGotoLine)
  EVT_MENU(ID_GRS_HITS, MyFrame::onGrsHits)
  EVT_MENU(ID_SAVE_RUN_LOG, MyFrame::onSaveRunLog)
  EVT_MENU(ID_NO_ACTION, MyFrame::onNoAction)
  // One entry per run control: a range from 9 to 13 would take Upgrade
  // Firmware (11) too.
  EVT_UPDATE_UI(ID_RUN_CONTROL4, MyFrame::onRunControlsUpdate)
  EVT_UPDATE_UI(ID_RUN_CONTROL6, MyFrame::onRunControlsUpdate)
  EVT_UPDATE_UI(ID_RUN_CONTROL7, MyFrame::onRunControlsUpdate)
  EVT_UPDATE_UI_RANGE(ID_EXIT, ID_SAVE_RUN_LOG, MyFrame::onCommandUpdate)
  EVT_UPDATE_UI(ID_RECENT_FILES_MENU, MyFrame::onRecentFilesUpdate)
  EVT_CLOSE(MyFrame::onClose)
  EVT_CHAR_HOOK(MyFrame::onCharHook)
wxEND_EVENT_TABLE()
    // clang-format on

    std::vector<wxString> applicationArguments() {
  std::vector<wxString> args;
  if (wxTheApp) {
    for (int i = 0; i < wxTheApp->argc; ++i) args.push_back(wxTheApp->argv[i]);
  }
  return args;
}

namespace {

// Editor font sizes taken from the settings file; another value (it is set by
// editing the file) would make the toolkit fail or the window outgrow the screen.
constexpr int MIN_EDIT_FONT_SIZE = 6;
constexpr int MAX_EDIT_FONT_SIZE = 72;

// The simulated generator's mark in the status bar (in short: "Simulated").
const char* const SIMULATED_MARK = "Simulated generator";
// The start of the generator field's note after a stand-alone run started.
const char* const STAND_ALONE_STARTED = "Stand-alone run started ";

wxFont fixedFont(int points) {
  return wxFont(points, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false);
}

}  // namespace

namespace {

// The divider between the editor and the pages. A poll repaints a strip of
// the plot, and the toolkit draws every window above it within that strip,
// the divider among them: it draws its sash only where the sash is to be
// repainted.
class Divider : public wxSplitterWindow {
 public:
  Divider(wxWindow* parent)
      : wxSplitterWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                         wxSP_LIVE_UPDATE | wxSP_NOBORDER, "splitter") {
    Bind(wxEVT_PAINT, &Divider::onPaint, this);
  }

 private:
  void onPaint(wxPaintEvent& event) {
    const wxSize size = GetClientSize();
    const int at = GetSashPosition(), width = GetSashSize();
    const wxRect sash = GetSplitMode() == wxSPLIT_HORIZONTAL ? wxRect(0, at, size.x, width)
                                                             : wxRect(at, 0, width, size.y);
    if (IsSplit() && GetUpdateRegion().Contains(sash) == wxOutRegion) {
      wxPaintDC dc(this);  // the region is painted (nothing of the divider's own shows there)
      return;
    }
    event.Skip();  // the splitter's own painting
  }
};

// A window that the toolkit paints with its background colour, and whose
// children cover the rest, needs no erase step: without it no drawing context
// is made for every repaint of a child. Its font and colours are its own from
// now on, so that a drawing context made for it (the divider's) looks up no
// defaults.
void paintWithoutErase(wxWindow* window) {
  window->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
}
void keepOwnAttributes(wxWindow* window) {
  window->SetOwnFont(window->GetFont());
  window->SetOwnForegroundColour(window->GetForegroundColour());
  window->SetOwnBackgroundColour(window->GetBackgroundColour());
}

}  // namespace

MyFrame::MyFrame(const wxString& title, const wxPoint& pos, const wxSize& size, long style,
                 const std::vector<wxString>& args)
    : wxFrame(nullptr, wxID_ANY, title, pos, size, style, "frame") {
  useToolkitPrompter();

  const char* path = std::getenv("PATH");
  appDir = wxString::FromUTF8(
      findAppDir(args.empty() ? std::string() : args[0].utf8_string(), path ? path : ""));
  helpPlaces = ::helpBookPlaces(appDir.utf8_string());

  // The editor above, the notebook below, and a divider between them.
  splitter = new Divider(this);
  paintWithoutErase(this);
  keepOwnAttributes(splitter);
  buildPages();

  auto settings = std::make_unique<Settings>(appDir);
  editFontSize = 0;
  settings->read("editfontsize", editFontSize);
  if (editFontSize < MIN_EDIT_FONT_SIZE || editFontSize > MAX_EDIT_FONT_SIZE) editFontSize = 0;

  auto* editorPane = new wxPanel(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxTAB_TRAVERSAL, "editorPane");
  paintWithoutErase(editorPane);
  programEditor = new ProgramEditor(editorPane, editFontSize);
  file = std::make_unique<ProgramFile>(*programEditor);
  programEditor->onModifiedChange = [this] { refreshTitle(); };
  // The find bar joins the editor in its pane when first used.
  auto* paneSizer = new wxBoxSizer(wxVERTICAL);
  paneSizer->Add(programEditor, 1, wxEXPAND);
  editorPane->SetSizer(paneSizer);
  // Neither side can be dragged out of sight; the two share the height equally
  // until the user moves the divider (WindowMemory keeps the share).
  splitter->SetMinimumPaneSize(40);
  splitter->SplitHorizontally(editorPane, pageWidgets.notebook);
  windowMemory =
      std::make_unique<WindowMemory>(this, splitter, pageWidgets.notebook,
                                     WindowState{pos.x, pos.y, size.x, size.y, false, 500, 2});

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(splitter, 1, wxEXPAND | wxALL, 3);
  SetSizer(sizer);
  sizer->SetSizeHints(this);
  SetSize(size);

  // Field 1 tells the generator's state; the simulated generator's mark
  // stands in a field of its own after the USB serial number.
  const char* simulated = std::getenv("VORN_SIMULATED");
  const bool isSimulated = simulated && std::strcmp(simulated, "1") == 0;
  CreateStatusBar(isSimulated ? 4 : 3, wxSTB_DEFAULT_STYLE, 0, "status_line");
  if (isSimulated) SetStatusText(SIMULATED_MARK, 3);
  fitStatusFields();
  displayControls.attachStatusBar(GetStatusBar(), 1);

  wxString fileName, programDir, programPath;
  settings->read("filename", fileName);
  settings->read("dir", programDir);
  settings->read("path", programPath);
  file->restore(fileName.utf8_string(), programDir.utf8_string(), programPath.utf8_string());
  recentFiles = std::make_unique<RecentFilesMenu>();
  recentFiles->read(*settings);
  windowMemory->read(*settings);

  applyStartupFile(args);

  settings->read("usbSerial", usbSerial);
  if (!chosenSerialNumber(usbSerial.utf8_string()).empty()) {
    setSerialNumber(generatorInUse.device(), usbSerial.utf8_string().c_str());
    showSerialNumber(usbSerial);
  }
  // A generator on the network, when one was chosen, takes its place.
  wxString address;
  settings->read("address", address);
  if (!address.empty()) {
    setAddress(generatorInUse.device(), address.utf8_string().c_str());
    showNetworkAddress(address);
  }
  settings.reset();

  SetMenuBar(buildMenuBar(recentFiles->menu()));
  recentFiles->refresh();
  Bind(wxEVT_MENU, &MyFrame::onRecentFile, this, wxID_FILE1,
       wxID_FILE1 + static_cast<int>(RecentFiles::CAPACITY) - 1);
  buildToolBar(this);
  bindKeys(this);
  bindEditorCommands(this, programEditor, [this] { return editorFindBar(); });
  // The place, size and divider of the last close, now that the bars are there.
  windowMemory->apply();

  displayControls.attach(pageWidgets.stateLabel, pageWidgets.errorLabel, pageWidgets.timeLabel,
                         pageWidgets.channelLabels[0], pageWidgets.channelLabels[1],
                         pageWidgets.channelLabels[2], pageWidgets.channelLabels[3],
                         pageWidgets.channelLabels[4], pageWidgets.channelLabels[5],
                         pageWidgets.notebook, programEditor);
  displayControls.attachProgress(pageWidgets.runProgress, pageWidgets.progressLabel);
  generatorInUse.display().attachControls(&displayControls);
  displayControls.onSample = [this](const RunSample& sample) { recordSample(sample); };
  displayControls.onGeneratorShown = [this] { fitStatusFields(); };
  GetStatusBar()->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    CallAfter(&MyFrame::fitStatusFields);
    event.Skip();
  });
  // An edit is an action: the last action's note no longer applies.
  programEditor->Bind(wxEVT_STC_CHANGE, [this](wxStyledTextEvent& event) {
    clearActionNote();
    event.Skip();
  });
  programEditor->onEditableChange = [this](bool editable) { showEditorState(editable); };
  programEditor->onRefusedInput = [this] { showEditorState(false); };
  maintenanceWindow.attach(pageWidgets.messageLabel, pageWidgets.errorLabel, pageWidgets.notebook,
                           pageWidgets.messageProgress);
  // A command's waits keep the window painted and hold keys back meanwhile:
  // Ctrl+Q among them is held as the close box is, at once.
  maintenanceWindow.setAfterYield([this] {
    if (commandDepth > 0 && takeHeldCloseKeys()) noteCloseKey();
  });
  closeKeyWatch = std::make_unique<CloseKeyWatch>([this] { noteCloseKey(); });
  programEditor->SetFocus();

  // What the poller hands over is shown here, on this thread.
  serPoller& poller =
      generatorInUse.startPolling<serPoller>([this] { CallAfter(&MyFrame::applyDisplay); });
  poller.Create();
  poller.Run();
  // The first cycle stops whatever the generator may still be running.
  generatorInUse.requestStop();

  // Saves rewritten in place leave a note of their backup until they finish;
  // such notes and a text kept by an earlier run are offered once the window
  // is up.
  setSaveNoteFolder(stateFolder());
  CallAfter(&MyFrame::offerRecovery);
}

MyFrame::~MyFrame() {
  closeKeyWatch.reset();
  maintenanceWindow.setAfterYield(nullptr);
  if (programEditor) {
    programEditor->onModifiedChange = nullptr;
    programEditor->onEditableChange = nullptr;
    programEditor->onRefusedInput = nullptr;
  }
  shutDown();
}

FindBar* MyFrame::editorFindBar() {
  if (!findBar) {
    wxWindow* pane = programEditor->GetParent();
    findBar = new FindBar(pane, programEditor);
    findBar->Hide();
    pane->GetSizer()->Add(findBar, 0, wxEXPAND);
  }
  return findBar;
}

void MyFrame::buildPages() {
  PageWidgets& page = pageWidgets;
  page.notebook =
      new wxNotebook(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
  page.outputPage = new wxPanel(page.notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL, "console");
  page.errorPage = new wxPanel(page.notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxTAB_TRAVERSAL, "console");
  page.messagePage = new wxPanel(page.notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxTAB_TRAVERSAL, "console");
  for (wxWindow* pane : {page.outputPage, page.errorPage, page.messagePage})
    paintWithoutErase(pane);

  const wxColour black(0, 0, 0), white(255, 255, 255), cyan(0, 255, 255), green(128, 255, 128);
  page.outputPage->SetBackgroundColour(black);
  auto* outputSizer = new wxBoxSizer(wxVERTICAL);
  // Rows A to F with their header on the left, the run view on their right.
  auto* rowsSizer = new wxBoxSizer(wxVERTICAL);
  const wxFont tableFont = fixedFont(12);
  auto label = [&](wxBoxSizer* sizer, const wxString& text, const char* name,
                   const wxColour& colour, long cut = wxST_ELLIPSIZE_END) {
    // GTK wraps a label at its blanks when it gets less width than its text needs, and a
    // one-line row then shows only the first word. So every row spans its room and is cut
    // at its edge (ellipsized) instead; its height is one line of its font.
    auto* l = new wxStaticText(page.outputPage, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                               cut | wxST_NO_AUTORESIZE, name);
    l->SetFont(tableFont);
    l->SetForegroundColour(colour);
    l->SetBackgroundColour(black);
    // Not the best size: it is taken before the font applies, and later texts are longer.
    l->SetMinSize(wxSize(0, l->GetCharHeight()));
    sizer->Add(l, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    return l;
  };
  page.headerLabel = label(rowsSizer, "Chan Frequency(HZ)   Duty(%) ", "staticText", white);
  // As wide as the header, which is wider than any row's values.
  page.headerLabel->SetMinSize(wxSize(page.headerLabel->GetTextExtent(wxString('W', 30)).x,
                                      page.headerLabel->GetCharHeight()));
  // A rule has no blanks to wrap at and no end to show: it is cut at the
  // table's edge without an ellipsis, so that it spans the table.
  page.ruleLabel = label(rowsSizer, wxString('_', 72), "staticText", cyan, 0);
  page.spacerLabel = label(rowsSizer, wxString(' ', 28), "staticText", cyan);
  struct Row {
    const char* text;
    const char* name;
    const wxColour& colour;
  };
  const Row rows[6] = {{"A", "staticText", cyan},  {"B", "staticText2", green},
                       {"C", "staticText4", cyan}, {"D", "staticText5", green},
                       {"E", "staticText3", cyan}, {"F", "staticText9", green}};
  for (int i = 0; i < 6; ++i)
    page.channelLabels[i] = label(rowsSizer, rows[i].text, rows[i].name, rows[i].colour);

  auto* viewSizer = new wxBoxSizer(wxVERTICAL);
  page.frequencyPlot = new FrequencyPlot(page.outputPage, cyan, green);
  viewSizer->Add(page.frequencyPlot, 1, wxEXPAND | wxTOP | wxRIGHT, 4);
  auto* progressSizer = new wxBoxSizer(wxHORIZONTAL);
  page.runProgress = new wxGauge(page.outputPage, wxID_ANY, 1000, wxDefaultPosition, wxDefaultSize,
                                 wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "runProgress");
  // Under the plot's time axis, from its left edge.
  progressSizer->Add(page.runProgress, 1, wxALIGN_CENTER_VERTICAL | wxLEFT,
                     page.frequencyPlot->plotArea().left);
  page.progressLabel =
      new wxStaticText(page.outputPage, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                       wxALIGN_RIGHT | wxST_NO_AUTORESIZE, "progressText");
  page.progressLabel->SetFont(fixedFont(10));
  page.progressLabel->SetForegroundColour(white);
  page.progressLabel->SetBackgroundColour(black);
  page.progressLabel->SetMinSize(page.progressLabel->GetTextExtent("no estimate") + wxSize(2, 0));
  progressSizer->Add(page.progressLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  viewSizer->Add(progressSizer, 0, wxEXPAND | wxTOP | wxRIGHT, 4);

  auto* topSizer = new wxBoxSizer(wxHORIZONTAL);
  topSizer->Add(rowsSizer, 0, wxEXPAND);
  topSizer->Add(viewSizer, 1, wxEXPAND | wxLEFT, 4);
  // The table and the run view share the page's width: the table half of it,
  // at least its header's width and at most its rule's (wider than any row).
  const int tableMin = page.headerLabel->GetMinSize().x + 8;
  const int tableMax = page.ruleLabel->GetTextExtent(page.ruleLabel->GetLabel()).x + 8;
  page.outputPage->Bind(wxEVT_SIZE, [rowsSizer, tableMin, tableMax](wxSizeEvent& event) {
    rowsSizer->SetMinSize(wxSize(std::clamp(event.GetSize().x / 2, tableMin, tableMax), 0));
    event.Skip();
  });
  outputSizer->Add(topSizer, 1, wxEXPAND);
  page.timeLabel =
      label(outputSizer, "Time       total:             remaining:", "staticText8", white);
  page.stateLabel = label(outputSizer, "Status          :", "staticText7", white);
  page.outputPage->SetSizer(outputSizer);

  page.errorLabel = new wxStaticText(page.errorPage, wxID_ANY, "No errors", wxDefaultPosition,
                                     wxDefaultSize, wxST_NO_AUTORESIZE, "staticText101");
  auto* errorSizer = new wxBoxSizer(wxVERTICAL);
  errorSizer->Add(page.errorLabel, 1, wxEXPAND | wxALL, 2);
  page.errorPage->SetSizer(errorSizer);

  page.messageLabel = new wxStaticText(page.messagePage, wxID_ANY, "  ", wxDefaultPosition,
                                       wxDefaultSize, wxST_NO_AUTORESIZE, "staticText101");
  page.messageLabel->SetFont(fixedFont(10));
  auto* messageSizer = new wxBoxSizer(wxVERTICAL);
  messageSizer->Add(page.messageLabel, 1, wxEXPAND | wxALL, 2);
  page.messageProgress =
      new wxGauge(page.messagePage, wxID_ANY, 1000, wxDefaultPosition, wxDefaultSize,
                  wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "progress");
  page.messageProgress->Hide();
  messageSizer->Add(page.messageProgress, 0, wxEXPAND | wxALL, 4);
  page.messagePage->SetSizer(messageSizer);

  page.notebook->AddPage(page.outputPage, "Generator output", true);
  page.notebook->AddPage(page.errorPage, "Error messages", true);
  page.notebook->AddPage(page.messagePage, "Status messages", true);
  page.notebook->SetSelection(2);
  // The divider never squeezes the rows of "Generator output": however tall
  // the fixed font's lines, the pages keep the height that shows them all.
  page.notebook->SetMinSize(
      wxSize(-1, page.notebook->CalcSizeFromPage(page.outputPage->GetSizer()->GetMinSize()).y));
}

void MyFrame::applyStartupFile(const std::vector<wxString>& args) {
  std::vector<std::string> arguments;
  for (const wxString& arg : args) arguments.push_back(arg.utf8_string());
  const std::string startFile = parseCommandLine(arguments).file;
  if (!startFile.empty()) {
    // The program folder is the current one, named in full.
    file->aimAt(startFile, wxGetCwd().utf8_string());
    if (loadProgram(wxString::FromUTF8(startFile))) {
      showFileTitle();
      startupLoaded = true;
    } else {
      file->aimAt(std::string(), file->folder());
    }
  }
  if (!file->path().empty() && !startupLoaded) {
    if (loadProgram(wxString::FromUTF8(file->path()))) {
      showFileTitle();
    } else {
      // Not adopted: a later Save must not overwrite that file with an empty text.
      file->forget();
    }
  }
}

void MyFrame::showTitle(const wxString& base) {
  titleBase = base;
  refreshTitle();
}

void MyFrame::showFileTitle() {
  showTitle(wxString::FromUTF8(file->titleBase()));
}

void MyFrame::refreshTitle() {
  const wxString title = (hasUnsavedEdits() ? "*" : "") + titleBase;
  if (GetTitle() != title) SetTitle(title);
}

std::unique_lock<std::timed_mutex> MyFrame::takeDevice(const char* refusal, const char* title) {
  std::unique_lock<std::timed_mutex> claim;
  if (!generatorInUse.poller()) return claim;
  // A command reached from inside another one (through its question or its
  // wait) must not take the device from under it.
  if (commandHoldsDevice()) {
    SetStatusText("Busy: another command is talking to the generator", 0);
    return claim;
  }
  claim = generatorInUse.claimDevice();
  if (claim.owns_lock() && !generatorInUse.runGoing()) {
    // What the poller handed over before it let go is shown first.
    applyDisplay();
    if (commandDepth > 0) deviceClaimDepth = commandDepth;
    return claim;
  }
  // Not held while the message waits: the poller goes on polling.
  if (claim.owns_lock()) claim.unlock();
  prompts::inform(refusal, title);
  return claim;
}

bool MyFrame::refuseWhileRunning(const char* title) {
  if (!generatorInUse.runGoing()) return false;
  prompts::inform("Not available while running", title);
  return true;
}

void MyFrame::stopPoller() {
  if (generatorInUse.poller()) {
    generatorInUse.requestStop();
    // The poller wakes every 250 ms: time to stop the generator.
    wxMilliSleep(300);
    // Ends any wait of the poller on the line at once; a stop request it has
    // not taken yet still goes out before it returns. Joined before the
    // device is closed, so no thread uses it afterwards.
    generatorInUse.endPolling();
  }
}

void MyFrame::shutDown() {
  if (shutDownDone) return;
  shutDownDone = true;
  // The window as it is now, before anything of it goes.
  if (windowMemory) windowMemory->save(appDir);
  stopPoller();
  closePort(generatorInUse.device());
  // The editor offers a selection (the executing line too) to the desktop as
  // the primary selection. The toolkit frees that offer's text only when it
  // is withdrawn, never at exit; the window withdraws it as it goes.
  if (wxTheClipboard) {
    wxTheClipboard->UsePrimarySelection(true);
    wxTheClipboard->Clear();
    wxTheClipboard->UsePrimarySelection(false);
  }
}

void MyFrame::noteOutcome(CommandOutcome outcome) {
  GeneratorState state;
  if (outcome == CommandOutcome::Done) {
    state.kind = GeneratorState::Kind::Ready;
    // The chosen generator answered when it is attached, else the first one
    // found: its name is read from the device folder, not asked on the line.
    char name[256] = {};
    serDevice& device = generatorInUse.device();
    if (device.address[0] == '\0' && findPort(device, name, sizeof name) == 0)
      state.serial = serialOfNodeName(name);
  } else if (outcome == CommandOutcome::NoDevice) {
    state = unopenedState(generatorInUse.device());
    // Why the generator on the network was not reached.
    if (!state.reason.empty()) {
      generatorInUse.display().setError(&state.reason);
      displayControls.finishChanges();
    }
  } else {
    return;
  }
  displayControls.showGenerator(state);
}

void MyFrame::applyDisplay() {
  generatorInUse.showHandedOver();
}

void MyFrame::showSerialNumber(const wxString& serial) {
  showGeneratorChoice(" USB serial: " + serial,
                      serial.empty() ? wxString(" USB serial: ") : serial);
}

void MyFrame::showNetworkAddress(const wxString& address) {
  showGeneratorChoice(" Network generator: " + address, address);
}

void MyFrame::showGeneratorChoice(const wxString& full, const wxString& brief) {
  generatorChoiceText = full;
  generatorChoiceShort = brief;
  SetStatusText(full, 2);
  fitStatusFields();
}

void MyFrame::showNote(const wxString& text) {
  wxStatusBar* bar = GetStatusBar();
  if (!bar) return;
  SetStatusText(text, 0);
  wxRect field;
  if (!text.empty() && pageWidgets.messageLabel && bar->GetFieldRect(0, field) &&
      bar->GetTextExtent(text).x + 8 > field.width) {
    // Cut in the bar: whole on the page, on a line of its own.
    wxString page = pageWidgets.messageLabel->GetLabelText();
    page.Trim();
    pageWidgets.messageLabel->SetLabelText((page.empty() ? wxString() : page + "\n") + text);
  }
}

void MyFrame::clearActionNote() {
  if (!GetStatusBar()) return;
  // The start of a stand-alone run is a note of that action too: what the
  // generator does afterwards is not known until a command asks it.
  if (GetStatusBar()->GetStatusText(1).StartsWith(STAND_ALONE_STARTED)) {
    SetStatusText("", 1);
    fitStatusFields();
  }
  if (GetStatusBar()->GetStatusText(0).empty()) return;
  SetStatusText("", 0);
  // The editor's read-only state lasts: its note stays.
  if (programEditor && !programEditor->IsEditable()) showEditorState(false);
}

void MyFrame::showStandAloneStart() {
  if (!GetStatusBar()) return;
  SetStatusText(STAND_ALONE_STARTED + wxDateTime::Now().FormatISOTime(), 1);
  fitStatusFields();
}

void MyFrame::fitStatusFields() {
  wxStatusBar* bar = GetStatusBar();
  if (!bar) return;
  // Fields 1 to 3 as wide as the texts they show now, in the bar's own font
  // (the generator's state changes its width as it changes); field 0 (menu
  // help and the window's notes) takes the rest. The state's field keeps its
  // width; when the rest would leave the notes too little room, field 2
  // shows the chosen generator in its short form (the whole text is the
  // field's tip).
  const int count = std::min(bar->GetFieldsCount(), 4);
  const auto fits = [bar, count](int field) {
    const wxString text = field < count ? bar->GetStatusText(field) : wxString();
    return text.empty() ? 8 : bar->GetTextExtent(text).x + 24;
  };
  const auto widthsNow = [&](int* widths) {
    widths[0] = -1;
    widths[1] = std::max(fits(1), bar->GetTextExtent("Stopped").x + 24);
    widths[2] = fits(2);
    // The last field also holds the window's size grip.
    widths[3] = fits(3) + 24;
  };
  int widths[4];
  if (count > 2 && !generatorChoiceText.empty()) {
    bar->SetStatusText(generatorChoiceText, 2);
    if (count > 3) bar->SetStatusText(SIMULATED_MARK, 3);
    widthsNow(widths);
    int others = 0;
    for (int i = 1; i < count; ++i) others += widths[i];
    // Room for a note such as "Read-only while the run is polled".
    const int noteRoom = bar->GetTextExtent("Read-only while the run is polled").x + 16;
    if (bar->GetClientSize().x - others < noteRoom) {
      bar->SetStatusText(generatorChoiceShort, 2);
      if (count > 3) bar->SetStatusText("Simulated", 3);
    }
  }
  widthsNow(widths);
  bool same = true;
  for (int i = 0; i < count; ++i) same = same && bar->GetStatusWidth(i) == widths[i];
  if (!same) bar->SetStatusWidths(count, widths);
}

void MyFrame::onExit(wxCommandEvent&) {
  // Given inside another command: carried out when that one ends.
  if (commandDepth > 1) {
    holdClose();
    return;
  }
  askingToExit = true;
  const bool goOn = offerToSaveEdits("Exit");
  askingToExit = false;
  if (!goOn) return;
  exiting = true;
  Close(true);
  exiting = false;
}

void MyFrame::onClose(wxCloseEvent& event) {
  // Closing now would wait for the poller, which may wait for the device
  // that the running command holds: the request waits for the command.
  if (commandDepth > 0 && !exiting) {
    holdClose();
    if (event.CanVeto()) event.Veto();
    return;
  }
  // The close box asks about unsaved edits as Exit does (Exit has asked already
  // and closes with force); a close that cannot be refused does not ask.
  if (event.CanVeto() && !offerToSaveEdits("Exit")) {
    event.Veto();
    return;
  }
  shutDown();
  Destroy();
}

void MyFrame::onCharHook(wxKeyEvent& event) {
  // Alt-T is Stop's key and also the letter of the "&Tools" menu title, and GTK gives
  // the menu bar priority: the menu would open instead. Stop matters most, so the key
  // goes to it first, wherever the focus is, and is not passed on.
  if (event.GetModifiers() == wxMOD_ALT && event.GetKeyCode() == 'T') {
    wxCommandEvent stop(wxEVT_MENU, ID_STOP);
    stop.SetEventObject(this);
    ProcessWindowEvent(stop);
    return;
  }
  event.Skip();
}

void MyFrame::onNoAction(wxCommandEvent&) {}

// The main window: construction in start-up order, the event table, Exit and
// the window's close box, and the handlers of commands that belong to later
// work (they refuse while a run is polled and otherwise do nothing yet).
#include "app/my_frame.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/filefn.h>
#include <wx/font.h>
#include <wx/gauge.h>
#include <wx/html/helpctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/command_ids.h"
#include "app/menus.h"
#include "app/program_editor.h"
#include "app/settings.h"
#include "app/wx_prompter.h"
#include "common/app_paths.h"
#include "common/prompts.h"
#include "run/frequency_plot_ui.h"
#include "run/line_table.h"
#include "run/ser_poller.h"

ProgramEditor* programEditor = nullptr;

// clang-format off
wxBEGIN_EVENT_TABLE(MyFrame, wxFrame)
  EVT_MENU(ID_EXIT, MyFrame::onExit)
  EVT_MENU(wxID_ABOUT, MyFrame::onAbout)
  EVT_MENU(ID_HELP, MyFrame::onHelp)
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
  EVT_UPDATE_UI_RANGE(ID_RUN_CONTROL6, ID_RUN_CONTROL4, MyFrame::onRunControlsUpdate)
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

wxFont fixedFont(int points) {
  return wxFont(points, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false);
}

}  // namespace

MyFrame::MyFrame(const wxString& title, const wxPoint& pos, const wxSize& size, long style,
                 const std::vector<wxString>& args)
    : wxFrame(nullptr, wxID_ANY, title, pos, size, style, "frame") {
  useToolkitPrompter();
  initDevice(device);
  startupLoaded = 0;
  // A second window in one process (tests) finds the buffer freed by Exit.
  allocateLineTable();

  const char* path = std::getenv("PATH");
  appDir = wxString::FromUTF8(
      findAppDir(args.empty() ? std::string() : args[0].utf8_string(), path ? path : ""));

  buildPages();

  auto settings = std::make_unique<Settings>(appDir);
  editFontSize = 0;
  settings->read("editfontsize", editFontSize);
  if (editFontSize < MIN_EDIT_FONT_SIZE || editFontSize > MAX_EDIT_FONT_SIZE) editFontSize = 0;

  programEditor = new ProgramEditor(this, editFontSize);
  programEditor->onModifiedChange = [this] { refreshTitle(); };

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(programEditor, 1, wxEXPAND | wxALL, 3);
  sizer->Add(notebook, 1, wxEXPAND | wxALL, 3);
  SetSizer(sizer);
  sizer->SetSizeHints(this);
  SetSize(size);

  // Field 1 tells the generator's state; the simulated generator's mark
  // stands in a field of its own after the USB serial number.
  const char* simulated = std::getenv("VORN_SIMULATED");
  const bool isSimulated = simulated && std::strcmp(simulated, "1") == 0;
  CreateStatusBar(isSimulated ? 4 : 3, wxSTB_DEFAULT_STYLE, 0, "status_line");
  // Wide enough for their longest usual texts in the bar's own font.
  const auto fits = [this](const char* text) { return GetStatusBar()->GetTextExtent(text).x + 24; };
  // The last field also holds the window's size grip.
  const int widths[4] = {-1, fits("Generator QZ000000 ready"), -1,
                         fits("Simulated generator") + 24};
  GetStatusBar()->SetStatusWidths(isSimulated ? 4 : 3, widths);
  if (isSimulated) SetStatusText("Simulated generator", 3);
  displayControls.attachStatusBar(GetStatusBar(), 1);

  settings->read("filename", fileName);
  settings->read("dir", programDir);
  settings->read("path", programPath);

  applyStartupFile(args);

  settings->read("usbSerial", usbSerial);
  if (usbSerial.length() > 2) {
    setSerialNumber(device, usbSerial.utf8_string().c_str());
    SetStatusText(" USB serial: " + usbSerial, 2);
  }
  // A generator on the network, when one was chosen, takes its place.
  wxString address;
  settings->read("address", address);
  if (!address.empty()) {
    setAddress(device, address.utf8_string().c_str());
    SetStatusText(" Network generator: " + address, 2);
  }
  settings.reset();

  SetMenuBar(buildMenuBar());
  buildToolBar(this);
  bindKeys(this);

  displayControls.attach(stateLabel, errorLabel, timeLabel, channelLabels[0], channelLabels[1],
                         channelLabels[2], channelLabels[3], channelLabels[4], channelLabels[5],
                         notebook, programEditor);
  displayControls.attachProgress(runProgress, progressLabel);
  statusDisplay.attachControls(&displayControls);
  displayControls.onShownChange = [this] { logShownStatus(); };
  maintenanceWindow.attach(messageLabel, errorLabel, notebook, messageProgress);
  programEditor->SetFocus();

  // The poller's display operations are applied here, on this thread.
  displayQueue.setNotify([this] { CallAfter(&MyFrame::applyDisplay); });
  poller = new serPoller(&device, &displayQueue);
  poller->Create();
  poller->Run();
  // The first cycle stops whatever the generator may still be running.
  poller->stopRequest = 1;
}

MyFrame::~MyFrame() {
  if (programEditor) programEditor->onModifiedChange = nullptr;
  shutDown();
  if (programEditor && programEditor->GetParent() == this) programEditor = nullptr;
}

void MyFrame::buildPages() {
  notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
  outputPage =
      new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "console");
  errorPage =
      new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "console");
  messagePage =
      new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "console");

  const wxColour black(0, 0, 0), white(255, 255, 255), cyan(0, 255, 255), green(128, 255, 128);
  outputPage->SetBackgroundColour(black);
  auto* outputSizer = new wxBoxSizer(wxVERTICAL);
  // Rows A to F with their header on the left, the run view on their right.
  auto* rowsSizer = new wxBoxSizer(wxVERTICAL);
  auto label = [&](wxBoxSizer* sizer, const wxString& text, const char* name,
                   const wxColour& colour) {
    // GTK wraps a label at its blanks when it gets less width than its text needs, and a
    // one-line row then shows only the first word. So every row spans its room and is cut
    // at its edge (ellipsized) instead; its height is one line of its font.
    auto* l = new wxStaticText(outputPage, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                               wxST_ELLIPSIZE_END | wxST_NO_AUTORESIZE, name);
    l->SetFont(fixedFont(12));
    l->SetForegroundColour(colour);
    l->SetBackgroundColour(black);
    // Not the best size: it is taken before the font applies, and later texts are longer.
    l->SetMinSize(wxSize(0, l->GetCharHeight()));
    sizer->Add(l, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    return l;
  };
  headerLabel = label(rowsSizer, "Chan Frequency(HZ)   Duty(%) ", "staticText", white);
  // As wide as the header, which is wider than any row's values.
  headerLabel->SetMinSize(
      wxSize(headerLabel->GetTextExtent(wxString('W', 30)).x, headerLabel->GetCharHeight()));
  ruleLabel = label(rowsSizer, wxString('_', 72), "staticText", cyan);
  spacerLabel = label(rowsSizer, wxString(' ', 28), "staticText", cyan);
  struct Row {
    const char* text;
    const char* name;
    const wxColour& colour;
  };
  const Row rows[6] = {{"A", "staticText", cyan},  {"B", "staticText2", green},
                       {"C", "staticText4", cyan}, {"D", "staticText5", green},
                       {"E", "staticText3", cyan}, {"F", "staticText9", green}};
  for (int i = 0; i < 6; ++i)
    channelLabels[i] = label(rowsSizer, rows[i].text, rows[i].name, rows[i].colour);

  auto* viewSizer = new wxBoxSizer(wxVERTICAL);
  frequencyPlot = new FrequencyPlot(outputPage, cyan, green);
  viewSizer->Add(frequencyPlot, 1, wxEXPAND | wxTOP | wxRIGHT, 4);
  auto* progressSizer = new wxBoxSizer(wxHORIZONTAL);
  runProgress = new wxGauge(outputPage, wxID_ANY, 1000, wxDefaultPosition, wxDefaultSize,
                            wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "runProgress");
  // Under the plot's time axis, from its left edge.
  progressSizer->Add(runProgress, 1, wxALIGN_CENTER_VERTICAL | wxLEFT,
                     frequencyPlot->plotArea().left);
  progressLabel = new wxStaticText(outputPage, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                   wxALIGN_RIGHT | wxST_NO_AUTORESIZE, "progressText");
  progressLabel->SetFont(fixedFont(10));
  progressLabel->SetForegroundColour(white);
  progressLabel->SetBackgroundColour(black);
  progressLabel->SetMinSize(progressLabel->GetTextExtent("no estimate") + wxSize(2, 0));
  progressSizer->Add(progressLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  viewSizer->Add(progressSizer, 0, wxEXPAND | wxTOP | wxRIGHT, 4);

  auto* topSizer = new wxBoxSizer(wxHORIZONTAL);
  topSizer->Add(rowsSizer, 0, wxEXPAND);
  topSizer->Add(viewSizer, 1, wxEXPAND | wxLEFT, 4);
  outputSizer->Add(topSizer, 1, wxEXPAND);
  timeLabel = label(outputSizer, "Time       total:             remaining:", "staticText8", white);
  stateLabel = label(outputSizer, "Status          :", "staticText7", white);
  outputPage->SetSizer(outputSizer);

  errorLabel = new wxStaticText(errorPage, wxID_ANY, "No errors", wxDefaultPosition, wxDefaultSize,
                                wxST_NO_AUTORESIZE, "staticText101");
  auto* errorSizer = new wxBoxSizer(wxVERTICAL);
  errorSizer->Add(errorLabel, 1, wxEXPAND | wxALL, 2);
  errorPage->SetSizer(errorSizer);

  messageLabel = new wxStaticText(messagePage, wxID_ANY, "  ", wxDefaultPosition, wxDefaultSize,
                                  wxST_NO_AUTORESIZE, "staticText101");
  messageLabel->SetFont(fixedFont(10));
  auto* messageSizer = new wxBoxSizer(wxVERTICAL);
  messageSizer->Add(messageLabel, 1, wxEXPAND | wxALL, 2);
  messageProgress = new wxGauge(messagePage, wxID_ANY, 1000, wxDefaultPosition, wxDefaultSize,
                                wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "progress");
  messageProgress->Hide();
  messageSizer->Add(messageProgress, 0, wxEXPAND | wxALL, 4);
  messagePage->SetSizer(messageSizer);

  notebook->AddPage(outputPage, "Generator output", true);
  notebook->AddPage(errorPage, "Error messages", true);
  notebook->AddPage(messagePage, "Status messages", true);
  notebook->SetSelection(2);
}

void MyFrame::applyStartupFile(const std::vector<wxString>& args) {
  if (args.size() == 3 && args[1] == "-r") {
    programPath = args[2];
    // The program folder is the current one, named in full.
    programDir = wxGetCwd();
    if (loadProgram(programPath)) {
      showTitle(programPath + " - Vorn");
      startupLoaded = 1;
    } else {
      programPath.clear();
    }
  }
  if (!programPath.empty() && !startupLoaded) {
    if (loadProgram(programPath)) {
      showTitle(programPath + " - Vorn");
    } else {
      // Not adopted: a later Save must not overwrite that file with an empty text.
      programPath.clear();
      fileName.clear();
    }
  }
}

void MyFrame::showTitle(const wxString& base) {
  titleBase = base;
  refreshTitle();
}

void MyFrame::refreshTitle() {
  const wxString title = (hasUnsavedEdits() ? "*" : "") + titleBase;
  if (GetTitle() != title) SetTitle(title);
}

std::unique_lock<std::timed_mutex> MyFrame::takeDevice(const char* refusal, const char* title) {
  std::unique_lock<std::timed_mutex> claim;
  if (!poller) return claim;
  claim = poller->claimDevice();
  if (claim.owns_lock() && poller->isRunning.load() == 0) {
    // What the poller handed over before it let go is shown first.
    applyDisplay();
    return claim;
  }
  // Not held while the message waits: the poller goes on polling.
  if (claim.owns_lock()) claim.unlock();
  prompts::inform(refusal, title);
  return claim;
}

bool MyFrame::refuseWhileRunning(const char* title) {
  if (!poller || poller->isRunning.load() == 0) return false;
  prompts::inform("Not available while running", title);
  return true;
}

void MyFrame::shutDown() {
  if (shutDownDone) return;
  shutDownDone = true;
  if (poller) {
    poller->stopRequest = 1;
    // The poller wakes every 250 ms: time to stop the generator.
    wxMilliSleep(300);
    // Ends any wait of the poller on the line at once; a stop request it has
    // not taken yet still goes out before it returns. Joined before the
    // device is closed, so no thread uses it afterwards.
    poller->requestQuit();
    // Blocking: a yielding wait would run event handlers while the window goes away.
    poller->Wait(wxTHREAD_WAIT_BLOCK);
    delete poller;
    poller = nullptr;
  }
  closePort(device);
  freeLineTable();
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
    if (device.address[0] == '\0' && findPort(device, name, sizeof name) == 0)
      state.serial = serialOfNodeName(name);
  } else if (outcome == CommandOutcome::NoDevice) {
    state = unopenedState(device);
    // Why the generator on the network was not reached.
    if (!state.reason.empty()) {
      statusDisplay.setError(&state.reason);
      displayControls.finishChanges();
    }
  } else {
    return;
  }
  displayControls.showGenerator(state);
}

void MyFrame::applyDisplay() {
  displayQueue.apply(statusDisplay, displayControls);
}

void MyFrame::onExit(wxCommandEvent&) {
  if (!offerToSaveEdits("Exit")) return;
  Close(true);
}

void MyFrame::onClose(wxCloseEvent& event) {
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

// Menu and tool tables, and the construction of the menu bar and tool bar.
#include "app/menus.h"

#include <wx/accel.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <utility>

#include "app/command_ids.h"
#include "app/tool_art.h"
#include "app/tool_bar_fit.h"

// Holds the menus, tools and extra keys as constant tables and builds the toolkit's objects from
// them. Each table is made at the first call of its function and returned by reference from then
// on. buildMenuBar() turns the menu tables into menus through buildMenu(), while buildToolBar()
// and bindKeys() walk their own tables. The command identifier ties the three together: a menu
// item, a tool and a key with the same identifier raise the same menu event, so the frame needs
// one handler for them.
const MenuTable& fileMenuTable() {
  static const MenuTable table{
      "&File",
      {{ID_NEW, "&New\tAlt-N", "Create new file"},
       {ID_OPEN, "&Open\tAlt-O", "Open an existing file"},
       {ID_RECENT_FILES_MENU, "Recent Files", "Open a program file opened or saved lately"},
       {ID_SAVE, "&Save\tAlt-S", "Save current file"},
       {ID_SAVE_AS, "Save &As...\tAlt-A", "Save current file"},
       {ID_SAVE_RUN_LOG, "Save Run &Log...", "Save the log of the current run as CSV"},
       {ID_GOTO_LINE, "&Goto Line...\tAlt-G", "Goto a specific line in the program"},
       {wxID_SEPARATOR, "", ""},
       {ID_RUN_STAND_ALONE, "&Run Stand Alone\tAlt-R", "Run current program stand alone"},
       {ID_STOP, "Sto&p\tAlt-T", "Stop current program"},
       {wxID_SEPARATOR, "", ""},
       {ID_RIRE_MENU, "RIre", ""},
       {wxID_SEPARATOR, "", ""},
       {ID_EXIT, "E&xit\tAlt-X", "Exit Vorn"}}};
  return table;
}

// The title stays empty because this menu does not stand on the bar itself: its caption comes from
// the ID_RIRE_MENU row of fileMenuTable(), where buildMenuBar() hangs it.
const MenuTable& rireMenuTable() {
  static const MenuTable table{
      "",
      {{ID_COPY_TO_RIRE, "&Copy To RIre\tAlt-C", "Copy files to generator"},
       {ID_DELETE_AUTORUN, "Delete AutoRun", ""}}};
  return table;
}

// The keys beside Alt's: those of the desktop editor's commands. Ctrl+X,
// Ctrl+C, Ctrl+V and Ctrl+A act on the text that has the focus.
const MenuTable& editMenuTable() {
  // Goto Line has the same identifier here as in the File menu but another key, so Alt-G and
  // Ctrl+G both end in MyFrame::onGotoLine(). keyTable() also lists the keys of Undo, Redo, the
  // find commands and Goto Line; a key changed here has to be changed there too.
  static const MenuTable table{
      "&Edit",
      {{ID_UNDO, "&Undo\tCtrl+Z", "Take back the last change to the program"},
       {ID_REDO, "&Redo\tCtrl+Y", "Make the change taken back again"},
       {wxID_SEPARATOR, "", ""},
       {ID_CUT, "Cu&t\tCtrl+X", "Move the selected text to the clipboard"},
       {ID_COPY, "&Copy\tCtrl+C", "Copy the selected text to the clipboard"},
       {ID_PASTE, "&Paste\tCtrl+V", "Put the clipboard's text in place of the selection"},
       {ID_SELECT_ALL, "Select &All\tCtrl+A", "Select the whole text"},
       {wxID_SEPARATOR, "", ""},
       {ID_FIND, "&Find...\tCtrl+F", "Find text in the program (the find bar)"},
       {ID_FIND_NEXT, "Find &Next\tF3", "Find the next match"},
       {ID_FIND_PREVIOUS, "Find Pre&vious\tShift+F3", "Find the previous match"},
       {ID_REPLACE, "R&eplace...\tCtrl+H", "Replace text in the program (the find bar)"},
       {wxID_SEPARATOR, "", ""},
       {ID_GOTO_LINE, "&Goto Line...\tCtrl+G", "Goto a specific line in the program"}}};
  return table;
}

// "R&un": Alt-R is Run Stand Alone's key. What the generator does with each
// run control code is its firmware's; the items are named after what the
// codes are for, and their help texts give the codes.
const MenuTable& runMenuTable() {
  // Run Stand Alone and Stop repeat rows of the File menu with the same identifiers and keys, so
  // one handler serves both places. Change such a key in both tables together.
  static const MenuTable table{
      "R&un",
      {{ID_RUN, "&Run\tF5", "Run the program on the generator and watch it live"},
       {ID_RUN_STAND_ALONE, "Run &Stand Alone\tAlt-R", "Run current program stand alone"},
       {ID_STOP, "Sto&p\tAlt-T", "Stop current program"},
       {wxID_SEPARATOR, "", ""},
       {ID_RUN_CONTROL4, "P&ause or Go On\tF6",
        "Send run control code 0x04 (Control 4) to the running program: pause, again to go on"},
       {ID_RUN_CONTROL6, "&Hold or Go On\tF7",
        "Send run control code 0x06 (Control 6) to the running program: hold, again to go on"},
       {ID_RUN_CONTROL7, "S&kip to the Next Line\tF8",
        "Send run control code 0x07 (Control 7) to the running program: skip to the next line"},
       {wxID_SEPARATOR, "", ""},
       {ID_GRS_HITS, "&GRS Hits", "Put the GRS hits of the last monitored run into the editor"}}};
  return table;
}

// The title's mnemonic is T, the letter of Stop's Alt-T. MyFrame::onCharHook() takes that key
// first and sends ID_STOP, so Alt-T goes to Stop and does not open this menu.
const MenuTable& toolsMenuTable() {
  static const MenuTable table{
      "&Tools",
      {{ID_UPGRADE_FIRMWARE, "Upgrade Firmware...", ""},
       {ID_DEVICE_INFO, "Device &Info\tAlt-I", "Display RIre information"},
       {ID_KEYPAD_STATUS, "Ke&y pad status\tAlt-Y", "Display key pad status info"},
       {wxID_SEPARATOR, "", ""},
       {ID_PREPARE_FIRMWARE, "&Prepare Firmware",
        "Make the firmware image firmware/vorn.bin from the raw firmware firmware/vorn.b"},
       {ID_PROPERTIES, "&Generator...", "Choose the generator by its USB serial number"}}};
  return table;
}

// The label of Help names no accelerator; F1 reaches the command through keyTable().
const MenuTable& helpMenuTable() {
  static const MenuTable table{"&Help",
                               {{ID_HELP, "&Help...", "Show Help"},
                                {wxID_ABOUT, "&About\tAlt-B", "Show about dialog"},
                                {wxID_SEPARATOR, "", ""},
                                {ID_KEYBOARD_SHORTCUTS, "&Keyboard shortcuts",
                                 "Show the keys of every command (the help book's list)"}}};
  return table;
}

// The commands a user needs most, also in the menus; each tip names the
// key the menus show, or the menu item where there is none.
const std::vector<ToolRow>& toolTable() {
  // The rows stand in the order of the tools on the bar. The keys and menu paths in the tips are
  // plain text, so a key changed in the menus or in keyTable() must be changed here by hand.
  static const std::vector<ToolRow> table{
      {ID_RUN, "Run", "Run the program on the generator and watch it live (F5)",
       "media-playback-start"},
      {ID_STOP, "Stop", "Stop the program running on the generator (Alt-T)", "media-playback-stop"},
      // What the generator does with each code is its own; the tools only send it.
      {ID_RUN_CONTROL4, "Control 4",
       "Pause or go on: send run control code 0x04 to the running program (F6)", "vorn-control-4"},
      {ID_RUN_CONTROL6, "Control 6",
       "Hold or go on: send run control code 0x06 to the running program (F7)", "vorn-control-6"},
      {ID_RUN_CONTROL7, "Control 7",
       "Skip to the next line: send run control code 0x07 to the running program (F8)",
       "vorn-control-7"},
      {ID_PROPERTIES, "Generator...",
       "Choose the generator by its USB serial number (Tools > Generator...)",
       "drive-removable-media"},
      {ID_GRS_HITS, "GRS Hits",
       "Put the GRS hits of the last monitored run into the editor (Run > GRS Hits)", "edit-paste"},
      {ID_PREPARE_FIRMWARE, "Prepare Firmware",
       "Make the firmware image firmware/vorn.bin from the raw firmware firmware/vorn.b "
       "(Tools > Prepare Firmware)",
       "application-x-firmware"}};
  return table;
}

namespace {

// submenus: the submenu of each item that opens one, by its identifier.
wxMenu* buildMenu(const MenuTable& table, const std::vector<std::pair<int, wxMenu*>>& submenus) {
  // The menu gets no title of its own: buildMenuBar() gives the name when it appends the menu to
  // the bar, and a submenu is named by its row's label.
  auto* menu = new wxMenu(wxString(), 0);
  for (const MenuRow& row : table.rows) {
    // A row opens a submenu when its identifier is in the list. In the File table, ID_RIRE_MENU
    // finds the pair that holds rire, while ID_NEW finds none and gives submenus.end().
    const auto submenu = std::find_if(submenus.begin(), submenus.end(),
                                      [&row](const auto& s) { return s.first == row.id; });
    if (row.id == wxID_SEPARATOR) {
      menu->AppendSeparator();
    } else if (submenu != submenus.end()) {
      // The menu takes ownership of the submenu with this call, so the same submenu must not be
      // hung under a second row or menu.
      menu->Append(row.id, wxString::FromUTF8(row.label), submenu->second,
                   wxString::FromUTF8(row.help));
    } else {
      // A submenu row whose identifier was left out of the list also ends here, as a plain command
      // item.
      menu->Append(row.id, wxString::FromUTF8(row.label), wxString::FromUTF8(row.help),
                   wxITEM_NORMAL);
    }
  }
  return menu;
}

}  // namespace

// The order of the Append() calls is the order of the titles from left to right. Each menu belongs
// to the bar once appended, and the bar to the frame that receives it in SetMenuBar().
wxMenuBar* buildMenuBar(wxMenu* recent) {
  // Built before the File menu, which needs the pointer while its rows are appended.
  wxMenu* rire = buildMenu(rireMenuTable(), {});
  auto* bar = new wxMenuBar;
  bar->Append(buildMenu(fileMenuTable(), {{ID_RIRE_MENU, rire}, {ID_RECENT_FILES_MENU, recent}}),
              wxString::FromUTF8(fileMenuTable().title));
  bar->Append(buildMenu(editMenuTable(), {}), wxString::FromUTF8(editMenuTable().title));
  bar->Append(buildMenu(runMenuTable(), {}), wxString::FromUTF8(runMenuTable().title));
  bar->Append(buildMenu(toolsMenuTable(), {}), wxString::FromUTF8(toolsMenuTable().title));
  bar->Append(buildMenu(helpMenuTable(), {}), wxString::FromUTF8(helpMenuTable().title));
  return bar;
}

// Call this once for a frame: CreateToolBar() expects the frame to have no tool bar yet.
void buildToolBar(wxFrame* frame) {
  wxToolBar* bar =
      frame->CreateToolBar(wxTB_HORIZONTAL | wxTB_TEXT | wxBORDER_NONE, wxID_ANY, "toolBar");
  for (const ToolRow& row : toolTable()) {
    // The null bitmap leaves the look of a disabled tool to the toolkit.
    bar->AddTool(row.id, wxString::FromUTF8(row.label), toolBitmap(row.art), wxNullBitmap,
                 wxITEM_NORMAL, wxString::FromUTF8(row.tip), wxString::FromUTF8(row.tip));
  }
  // Realize() lays out the tools added so far, so it has to follow the loop.
  bar->Realize();
  // Every tool visible at the window's first-start width.
  fitToolsToTheirText(bar);
}

// The same letter is told apart by its flags: 'S' with wxACCEL_CTRL is Save, and with
// wxACCEL_SHIFT added it is Save As. Cut, Copy, Paste and Select All have no row here; their keys
// stand in the Edit menu's labels.
const std::vector<KeyRow>& keyTable() {
  static const std::vector<KeyRow> table{{wxACCEL_NORMAL, WXK_F1, ID_HELP},
                                         {wxACCEL_NORMAL, WXK_F5, ID_RUN},
                                         {wxACCEL_NORMAL, WXK_F6, ID_RUN_CONTROL4},
                                         {wxACCEL_NORMAL, WXK_F7, ID_RUN_CONTROL6},
                                         {wxACCEL_NORMAL, WXK_F8, ID_RUN_CONTROL7},
                                         {wxACCEL_CTRL, 'N', ID_NEW},
                                         {wxACCEL_CTRL, 'O', ID_OPEN},
                                         {wxACCEL_CTRL, 'S', ID_SAVE},
                                         {wxACCEL_CTRL | wxACCEL_SHIFT, 'S', ID_SAVE_AS},
                                         {wxACCEL_CTRL, 'G', ID_GOTO_LINE},
                                         {wxACCEL_CTRL, 'F', ID_FIND},
                                         {wxACCEL_NORMAL, WXK_F3, ID_FIND_NEXT},
                                         {wxACCEL_SHIFT, WXK_F3, ID_FIND_PREVIOUS},
                                         {wxACCEL_CTRL, 'H', ID_REPLACE},
                                         // Here rather than left to the editor, so that they reach
                                         // the program's text wherever the keyboard focus is.
                                         {wxACCEL_CTRL, 'Z', ID_UNDO},
                                         {wxACCEL_CTRL, 'Y', ID_REDO},
                                         {wxACCEL_CTRL, 'Q', ID_EXIT}};
  return table;
}

void bindKeys(wxFrame* frame) {
  std::vector<wxAcceleratorEntry> entries;
  for (const KeyRow& row : keyTable()) entries.emplace_back(row.flags, row.key, row.id);
  // SetAcceleratorTable() replaces the table the frame had, so all the keys go in with one call.
  // The toolkit's table copies the entries, so the local vector may end with this function.
  frame->SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

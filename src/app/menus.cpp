// Menu and tool tables, and the construction of the menu bar and tool bar.
#include "app/menus.h"

#include <wx/accel.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "app/command_ids.h"

const MenuTable& fileMenuTable() {
  static const MenuTable table{
      "&File",
      {{ID_NEW, "&New\tAlt-N", "Create new file"},
       {ID_OPEN, "&Open\tAlt-O", "Open an existing file"},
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

const MenuTable& rireMenuTable() {
  static const MenuTable table{
      "",
      {{ID_COPY_TO_RIRE, "&Copy To RIre\tAlt-C", "Copy files to generator"},
       {ID_DELETE_AUTORUN, "Delete AutoRun", ""}}};
  return table;
}

const MenuTable& toolsMenuTable() {
  static const MenuTable table{
      "&Tools",
      {{ID_UPGRADE_FIRMWARE, "Upgrade Firmware...", ""},
       {ID_DEVICE_INFO, "Device &Info\tAlt-I", "Display RIre information"},
       {ID_KEYPAD_STATUS, "Ke&y pad status\tAlt-Y", "Display key pad status info"}}};
  return table;
}

const MenuTable& helpMenuTable() {
  static const MenuTable table{
      "&Help",
      {{ID_HELP, "&Help...", "Show Help"}, {wxID_ABOUT, "&About\tAlt-B", "Show about dialog"}}};
  return table;
}

// Commands the menus do not carry and a user needs.
const std::vector<ToolRow>& toolTable() {
  static const std::vector<ToolRow> table{
      {ID_RUN, "Run", "Run the program on the generator and watch it live (F5)"},
      {ID_STOP, "Stop", "Stop the program running on the generator (Alt-T)"},
      // What the generator does with each code is its own; the tools only send it.
      {ID_RUN_CONTROL4, "Control 4", "Send run control code 0x04 to the running program (F6)"},
      {ID_RUN_CONTROL6, "Control 6", "Send run control code 0x06 to the running program (F7)"},
      {ID_RUN_CONTROL7, "Control 7", "Send run control code 0x07 to the running program (F8)"},
      {ID_PROPERTIES, "Generator...", "Choose the generator by its USB serial number"},
      {ID_GRS_HITS, "GRS Hits", "Put the GRS hits of the last monitored run into the editor"},
      {ID_PREPARE_FIRMWARE, "Prepare Firmware",
       "Make the firmware image firmware/vorn.bin from the raw firmware firmware/vorn.b"}};
  return table;
}

namespace {

wxMenu* buildMenu(const MenuTable& table, wxMenu* submenu) {
  auto* menu = new wxMenu(wxString(), 0);
  for (const MenuRow& row : table.rows) {
    if (row.id == wxID_SEPARATOR) {
      menu->AppendSeparator();
    } else if (row.id == ID_RIRE_MENU && submenu) {
      menu->Append(row.id, wxString::FromUTF8(row.label), submenu, wxString::FromUTF8(row.help));
    } else {
      menu->Append(row.id, wxString::FromUTF8(row.label), wxString::FromUTF8(row.help),
                   wxITEM_NORMAL);
    }
  }
  return menu;
}

}  // namespace

wxMenuBar* buildMenuBar() {
  wxMenu* rire = buildMenu(rireMenuTable(), nullptr);
  auto* bar = new wxMenuBar;
  bar->Append(buildMenu(fileMenuTable(), rire), wxString::FromUTF8(fileMenuTable().title));
  bar->Append(buildMenu(toolsMenuTable(), nullptr), wxString::FromUTF8(toolsMenuTable().title));
  bar->Append(buildMenu(helpMenuTable(), nullptr), wxString::FromUTF8(helpMenuTable().title));
  return bar;
}

void buildToolBar(wxFrame* frame) {
  wxToolBar* bar = frame->CreateToolBar(wxTB_HORIZONTAL | wxTB_TEXT | wxTB_NOICONS | wxBORDER_NONE,
                                        wxID_ANY, "toolBar");
  for (const ToolRow& row : toolTable()) {
    bar->AddTool(row.id, wxString::FromUTF8(row.label), wxBitmap(1, 1), wxNullBitmap,
                 wxITEM_NORMAL, wxString::FromUTF8(row.tip), wxString::FromUTF8(row.tip));
  }
  bar->Realize();
}

const std::vector<KeyRow>& keyTable() {
  static const std::vector<KeyRow> table{{WXK_F1, ID_HELP},
                                         {WXK_F5, ID_RUN},
                                         {WXK_F6, ID_RUN_CONTROL4},
                                         {WXK_F7, ID_RUN_CONTROL6},
                                         {WXK_F8, ID_RUN_CONTROL7}};
  return table;
}

void bindKeys(wxFrame* frame) {
  std::vector<wxAcceleratorEntry> entries;
  for (const KeyRow& row : keyTable()) entries.emplace_back(wxACCEL_NORMAL, row.key, row.id);
  frame->SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

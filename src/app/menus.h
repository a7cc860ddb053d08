// The menu bar and the tool bar of the main window, built from tables.
#pragma once

#include <vector>

class wxMenu;
class wxMenuBar;
class wxFrame;

struct MenuRow {
  int id;             // wxID_SEPARATOR for a separator
  const char* label;  // "&" marks the mnemonic, "\t" starts the accelerator
  const char* help;
};

struct MenuTable {
  const char* title;  // title on the menu bar (empty for the submenu)
  std::vector<MenuRow> rows;
};

// "&File", its "RIre" submenu, "&Edit", "R&un", "&Tools" and "&Help", in
// this order on the menu bar. The "Recent Files" submenu of "&File" is filled
// by RecentFilesMenu. "&File", "&Tools" and "&Help" begin with the items
// they have always had, as they were; what a desktop program has besides
// follows them, and the Edit and Run menus hold it too. Every item's label
// shows its key.
const MenuTable& fileMenuTable();
const MenuTable& rireMenuTable();
const MenuTable& editMenuTable();
const MenuTable& runMenuTable();
const MenuTable& toolsMenuTable();
const MenuTable& helpMenuTable();

struct ToolRow {
  int id;
  const char* label;
  const char* tip;  // tool tip, and the status bar text while the pointer is on it
  const char* art;  // the icon's name for the toolkit's art provider (tool_art.h)
};
const std::vector<ToolRow>& toolTable();

// Keys beside the accelerators of the menu labels: those of commands that
// have a tool but no menu item, and the keys every desktop editor has.
struct KeyRow {
  int flags;  // wxACCEL_NORMAL, or wxACCEL_CTRL and wxACCEL_SHIFT combined
  int key;    // a wxKeyCode, or an upper-case letter
  int id;
};
const std::vector<KeyRow>& keyTable();

// recent: the submenu for the "Recent Files" item (owned by the menu bar after).
wxMenuBar* buildMenuBar(wxMenu* recent);
// Creates the tool bar, each tool's text under its icon, and attaches it to the frame.
void buildToolBar(wxFrame* frame);
// Binds the keys of keyTable() to their commands in the frame.
void bindKeys(wxFrame* frame);
